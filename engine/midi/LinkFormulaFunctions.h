#pragma once
// The functions the link formulas offer beside the parser's operators.
class TParseExpr;

void DefineLinkFormulaFunctions(TParseExpr& Parser);

// Bends 0..1 up for a positive T and down for a negative one; 0 and 1 stay fixed.
double Tension(double X, double T);
