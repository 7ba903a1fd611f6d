#pragma once
// The parameter maps (".info" files) that tell which plugin parameters a song track's attack
// and release become: per section a "param" list of indexes and an optional "formula" of the
// variable "value".
#include <string>
#include <vector>

#include "engine/files/MobileImportEffects.h"

class TMemIniFile;

// Indexes below 0 and empty lists set nothing; a formula that fails keeps the value.
std::vector<TMobileEffectParam> InfoFileParams(const TMemIniFile& Map, double Attack, double Release);
// Name with its extension replaced by Ext (".info"); a name without one gets Ext appended.
std::u16string ReplaceFileExt(const std::u16string& Name, const std::u16string& Ext);
