/*
 * Copies window placement and tool settings between live objects and an INI file. Placement goes
 * into a section per control: WriteFormPlacement stores the parts its flags select, and
 * ReadFormPlacement applies what it finds, with the control's present state standing in for absent
 * entries. Docking is restored before form state, and a local flag records that bounds were
 * already dealt with. The remaining routines work on one shared section, keyed by control name or
 * by a given name, with ToReg choosing the direction.
 */
#include "Units/base/FormPlacement.h"

#include "Units/base/FileFolderTools.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t Missing = 0x7FFFFFFF; // an entry that reads as this was not there

// Section "Main" and a control named "Mixer" give "Main\Mixer", so controls sharing a section keep
// separate entries as long as their names differ.
std::u16string EntrySection(const std::string& Section, const TPlacedControl& Control)
{
    return AnsiToUnicode(Section) + u"\\" + Control.GetName();
}

// A null control gives an empty name, which as a "Parent" entry reads back as floating.
std::u16string NameOf(const TPlacedControl* Control) { return Control ? Control->GetName() : std::u16string(); }

// Searches direct children only, passing over null entries; the first match wins, and no match
// gives null.
TPlacedControl* ChildNamed(const TPlacedControl& Parent, const std::u16string& Name)
{
    for (TPlacedControl* C : Parent.GetChildren())
        if (C && C->GetName() == Name)
            return C;
    return nullptr;
}

} // namespace

// Bounds are chosen first and written last, because form state and docking can each replace the
// rectangle that the position and size flags then store.
void WriteFormPlacement(TPlacedControl& Control, TQuickRegIniFile& IniFile, const std::string& Section, uint8_t Flags)
{
    const std::u16string S = EntrySection(Section, Control);
    TPlacementBounds B = Control.GetBounds();
    if (TPlacedForm* Form = Control.AsForm()) {
        // Both parent flags write the same "Parent" entry; if both are set, the dock site written
        // further down replaces this value.
        if (Flags & fpFormParent)
            IniFile.WriteString(S, u"Parent", Form->GetParentName().value_or(u"Desktop"));
        const TPlacementWindowState WindowState = Form->GetWindowState();
        // Stored states are 0 for normal, 1 for a vector form rolled up to its caption and 2 for
        // maximized. A minimized form is stored as 0, or as 1 if it is a rolled-up vector form.
        int32_t State = WindowState == TPlacementWindowState::wsMaximized ? 2 : 0;
        if (WindowState == TPlacementWindowState::wsMaximized) {
            // The restored rectangle is kept instead of the full-screen one, so the form still has
            // its ordinary size to return to after loading.
            B = Form->GetRestoredBounds();
        } else if (Form->IsVectorForm()) {
            B = Form->GetBounds_Safe();
            if (Form->GetCaptionized())
                State = 1;
        }
        IniFile.WriteInteger(S, u"State", State);
    }
    if (Flags & fpVisible)
        IniFile.WriteBool(S, u"Visible", Control.GetVisible());
    if (Flags & fpDockParent) {
        std::u16string Parent;
        TPlacedControl* Host = Control.GetHostDockSite();
        if (Control.IsFloating()) {
            // While floating, the position comes from the host window, but width and height stay
            // those of the control. Parent stays empty, which the reader takes as the sign to
            // float.
            if (Host) {
                B.Left = Host->GetBounds().Left;
                B.Top = Host->GetBounds().Top;
            }
        } else {
            Parent = NameOf(Host);
        }
        IniFile.WriteString(S, u"Parent", Parent);
    }
    if (Flags & fpPosition) {
        IniFile.WriteInteger(S, u"Left", B.Left);
        IniFile.WriteInteger(S, u"Top", B.Top);
    }
    if (Flags & (fpSize | fpWidth))
        IniFile.WriteInteger(S, u"Width", B.Width);
    if (Flags & (fpSize | fpHeight))
        IniFile.WriteInteger(S, u"Height", B.Height);
}

// Applies the placement in order: docking, form state, plain bounds, then visibility. Later steps
// depend on what the earlier ones have done.
void ReadFormPlacement(TPlacedControl& Control, TQuickRegIniFile& IniFile, const std::string& Section)
{
    const std::u16string S = EntrySection(Section, Control);
    TPlacedForm* Form = Control.AsForm();
    TPlacementBounds B = Form && Form->IsVectorForm() ? Form->GetBounds_Safe() : Control.GetBounds();
    // Each edge falls back on its current value, so a section holding only "Width" changes the
    // width and leaves the other three as they were.
    B.Left = IniFile.ReadInteger(S, u"Left", B.Left);
    B.Top = IniFile.ReadInteger(S, u"Top", B.Top);
    B.Width = IniFile.ReadInteger(S, u"Width", B.Width);
    B.Height = IniFile.ReadInteger(S, u"Height", B.Height);
    bool Applied = false;

    if (Control.IsDockable()) {
        // Without a "Parent" entry the control's current site, or floating, is the default.
        const std::u16string Default = Control.IsFloating() ? std::u16string() : NameOf(Control.GetHostDockSite());
        const std::u16string Parent = IniFile.ReadString(S, u"Parent", Default);
        TPlacedControl* Site = nullptr;
        if (Parent.empty()) {
            // A site is searched for among the children of the grandparent, which are the present
            // parent and its siblings. Without a grandparent no site is searched for.
            Control.FloatAt(B);
        } else if (TPlacedControl* Grandparent = Control.GetParent() ? Control.GetParent()->GetParent() : nullptr) {
            Site = ChildNamed(*Grandparent, Parent);
            if (Site) {
                Control.DockInto(Site);
                // A control aligned to the client area takes its size from the site, so the stored
                // bounds are left out.
                if (!Control.IsAlignedToClient())
                    Control.SetBounds(B);
            }
        }
        // The handler runs after floating or docking; Site is null when the control floats or no
        // site matched.
        if (Control.HasEndDockHandler())
            Control.EndDock(Site, 0, 0);
        Applied = true;
    }

    if (Form) {
        // Missing serves as the default here to find out whether "Left" was stored at all, which
        // the bounds read above cannot tell.
        if (IniFile.ReadInteger(S, u"Left", Missing) != Missing)
            Form->SetPositionDesigned();
        if (IniFile.ReadString(S, u"Parent", u"") == u"Desktop")
            Form->SetParentNone();
        const int32_t Current = int32_t(Form->GetWindowState());
        const int32_t State = IniFile.ReadInteger(S, u"State", Current);
        if (Form->GetWindowState() == TPlacementWindowState::wsMaximized) {
            // A form that is maximized now receives only new restored bounds, and an invisible one
            // is kept hidden while they are set.
            Form->SetRestoredBounds(B, !Form->GetVisible());
        } else if (!Applied) {
            // The window handle is requested before the roll-up and bounds are applied.
            Form->HandleNeeded();
            if (Form->IsVectorForm()) {
                if (State == 1)
                    Form->SetCaptionizedEx(true, 0);
                Form->SetBounds_Safe(B);
            } else {
                Form->SetBounds(B);
            }
        }
        // Rolled up is not a window state of its own: a stored 1 becomes 0 here, since casting it
        // directly would give wsMinimized.
        const int32_t Effective = State == 1 ? 0 : State;
        if (Form->IsVectorForm()) {
            Form->SetMaximized(Effective == 2);
        } else if (Effective >= 0 && Effective <= 2) { // other states are never written
            Form->SetWindowState(TPlacementWindowState(Effective));
        }
        Applied = true;
    }

    // Reached with Applied false only by a control that is neither dockable nor a form.
    if (!Applied)
        Control.SetBounds(B);
    Control.SetVisible(IniFile.ReadBool(S, u"Visible", Control.GetVisible()));
}

// Pointers in the list must not be null. Each control is asked for its kinds in a fixed order and
// the first that answers is used, so writing and reading must keep the same order.
void ControlsFromToReg(std::span<TValueControl* const> Controls, TQuickRegIniFile& IniFile, const std::string& Section,
                       bool ToReg)
{
    const std::u16string S = AnsiToUnicode(Section);
    for (TValueControl* C : Controls) {
        if (ToReg) {
            int32_t Value;
            if (auto* Selector = C->AsSelector()) Value = Selector->GetValue();
            else if (auto* Panel = C->AsPanel()) Value = Panel->GetCollapsed() ? 1 : 0;
            else if (auto* Scroller = C->AsScroller()) Value = Scroller->GetPositionI();
            else if (auto* Slider = C->AsTrackSlider()) Value = Slider->GetValue();
            else if (auto* Box = C->AsCheckBox()) Value = Box->GetChecked() ? 1 : 0;
            else return;
            IniFile.WriteInteger(S, C->GetName(), Value);
            continue;
        }
        // Missing marks an absent entry, so 0 remains an ordinary stored value.
        const int32_t Value = IniFile.ReadInteger(S, C->GetName(), Missing);
        if (Value == Missing)
            continue;
        // A panel takes any nonzero value as collapsed, while a check box is checked only by 1; a
        // stored 2 would collapse the panel but clear the box.
        if (auto* Selector = C->AsSelector()) Selector->UpdateValue(Value, true);
        else if (auto* Panel = C->AsPanel()) Panel->SetCollapsed(Value != 0);
        else if (auto* Scroller = C->AsScroller()) Scroller->UpdatePositionSmoothed(Value, true);
        else if (auto* Slider = C->AsTrackSlider()) Slider->SetValue(Value);
        else if (auto* Box = C->AsCheckBox()) Box->SetChecked(Value == 1);
    }
}

// Controls that are not selectors are passed over.
void ResetSelectors(std::span<TValueControl* const> Controls)
{
    for (TValueControl* C : Controls)
        if (auto* Selector = C->AsSelector())
            Selector->Reset();
}

// The shorter list sets the limit: with three names and two variables, the third name is ignored.
// The pointers used must not be null.
void IntegersFromToReg(std::span<const std::u16string> Names, std::span<int32_t* const> Values,
                       TQuickRegIniFile& IniFile, const std::string& Section, bool ToReg)
{
    const std::u16string S = AnsiToUnicode(Section);
    for (size_t I = 0; I < Names.size() && I < Values.size(); ++I) {
        if (ToReg) IniFile.WriteInteger(S, Names[I], *Values[I]);
        else *Values[I] = IniFile.ReadInteger(S, Names[I], *Values[I]);
    }
}

// Pairs names and variables as the integer version does, but stores flags.
void BoolsFromToReg(std::span<const std::u16string> Names, std::span<bool* const> Values, TQuickRegIniFile& IniFile,
                    const std::string& Section, bool ToReg)
{
    const std::u16string S = AnsiToUnicode(Section);
    for (size_t I = 0; I < Names.size() && I < Values.size(); ++I) {
        if (ToReg) IniFile.WriteBool(S, Names[I], *Values[I]);
        else *Values[I] = IniFile.ReadBool(S, Names[I], *Values[I]);
    }
}

// The same pairing for texts; what is read is taken without checking, unlike in StringFromToReg.
void StringsFromToReg(std::span<const std::u16string> Names, std::span<std::u16string* const> Values,
                      TQuickRegIniFile& IniFile, const std::string& Section, bool ToReg)
{
    const std::u16string S = AnsiToUnicode(Section);
    for (size_t I = 0; I < Names.size() && I < Values.size(); ++I) {
        if (ToReg) IniFile.WriteString(S, Names[I], *Values[I]);
        else *Values[I] = IniFile.ReadString(S, Names[I], *Values[I]);
    }
}

void StringFromToReg(const std::u16string& Name, std::u16string& Variable, TQuickRegIniFile& IniFile,
                     const std::string& Section, bool ToReg)
{
    const std::u16string S = AnsiToUnicode(Section);
    if (ToReg) {
        IniFile.WriteString(S, Name, Variable);
        return;
    }
    // Without an entry, Stored equals Variable, so the check below cannot change anything. With
    // one, a file that has gone leaves the variable's current value in place.
    const std::u16string Stored = IniFile.ReadString(S, Name, Variable);
    if (SafeFileExists(Stored))
        Variable = Stored;
}
