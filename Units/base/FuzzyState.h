#pragma once
// An answer that may be unknown.
enum TFuzzyState { fsYes, fsNo, fsMaybe };
