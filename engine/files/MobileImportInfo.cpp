/*
 * Turns attack and release into plugin parameters as the map's sections direct. Each section is
 * handled alone and appends to one shared list, attack first, so an index named in both sections
 * appears twice, with the release value later.
 */
#include "engine/files/MobileImportInfo.h"

#include "Units/base/AllTools_Text.h"
#include "platform/parseexpr/ParseExpr.h"
#include "platform/vcl/MemIniFile.h"
#include "platform/vcl/SysUtils.h"

namespace {

double EvaluateInfoFormula(std::u16string Formula, double Value)
{
    // The maps write calls without arguments as "name()", which the parser refuses.
    for (size_t At; (At = Formula.find(u"()")) != std::u16string::npos;)
        Formula.erase(At, 2);
    // Only parser errors are caught here; they leave the value as it came in, so a bad formula
    // still sets its parameters.
    try {
        double Variable = Value;
        TParseExpr Parser;
        Parser.DefineVariable(u"value", Variable);
        Parser.SetArgumentSeparator(u',');
        Parser.Parse(Formula);
        return Parser.Evaluate();
    } catch (const EParseExprError&) {
        return Value;
    }
}

void AddSectionParams(const TMemIniFile& Map, const std::u16string& Section, double Value,
                      std::vector<TMobileEffectParam>& Params)
{
    std::u16string List = Map.ReadString(Section, u"param", u"");
    if (List.empty())
        return;
    const std::u16string Formula = Map.ReadString(Section, u"formula", u"");
    if (!Formula.empty())
        Value = EvaluateInfoFormula(Formula, Value);
    // The formula has run once by now, so every index of the list gets the same value. Text that
    // is no number becomes -1 and is skipped without ending the list.
    while (!List.empty()) {
        const int32_t Index = StrToIntDef(Trim(CutFirstItem(List)), -1);
        if (Index >= 0)
            Params.push_back({Index, Value});
    }
}

} // namespace

std::vector<TMobileEffectParam> InfoFileParams(const TMemIniFile& Map, double Attack, double Release)
{
    std::vector<TMobileEffectParam> Params;
    AddSectionParams(Map, u"attack", Attack, Params);
    AddSectionParams(Map, u"release", Release, Params);
    return Params;
}

std::u16string ReplaceFileExt(const std::u16string& Name, const std::u16string& Ext)
{
    const size_t Slash = Name.find_last_of(u"/\\");
    const size_t Dot = Name.rfind(u'.');
    // A dot before the last slash belongs to a folder: "a.b/c" with ".info" becomes "a.b/c.info",
    // not "a.info".
    if (Dot == std::u16string::npos || (Slash != std::u16string::npos && Dot < Slash))
        return Name + Ext;
    return Name.substr(0, Dot) + Ext;
}
