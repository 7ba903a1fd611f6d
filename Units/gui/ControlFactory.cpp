/*
 * Keeps one process-wide set of control makers and creates controls through it. A Create call runs
 * its maker and throws when that maker is unset or returns null, so callers can take a reference.
 */
#include "Units/gui/ControlFactory.h"

namespace {

TControlFactory& Installed()
{
    // Built on first use, so makers can be installed whatever the order of static initialisation.
    static TControlFactory Factory;
    return Factory;
}

template <class TIntf>
TIntf& Make(const std::function<TIntf*(TComponent*)>& Maker, TComponent* AOwner, const char16_t* Kind)
{
    if (!Maker)
        throw EControlFactoryError(std::u16string(u"No maker of ") + Kind +
                                   u" is installed: the controls unit has not started");
    TIntf* Made = Maker(AOwner);
    if (!Made)
        throw EControlFactoryError(std::u16string(u"The maker of ") + Kind + u" made nothing");
    return *Made;
}

} // namespace

void SetControlFactory(TControlFactory Factory) { Installed() = std::move(Factory); }

const TControlFactory& ControlFactory() { return Installed(); }

ISysBtn& CreateSysBtn(TComponent* AOwner) { return Make(Installed().SysBtn, AOwner, u"TSysBtn"); }

INumBar& CreateNumBar(TComponent* AOwner) { return Make(Installed().NumBar, AOwner, u"TNumBar"); }
