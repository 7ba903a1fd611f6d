/*
 * Shows GTK's open or save dialog on the display thread while the caller waits on its own.
 * RunFileChooser copies the session into a TOpening, posts Open with it and waits in AwaitDialog
 * until Done is set. Dialog signals go back as posted calls that first store the shown name and
 * folder in the session and then call its handlers, while the session's own changes go the other
 * way as posted copies. Both directions share one TChooser, and its widget pointers are null once
 * the dialog is gone, which turns late updates into no-ops.
 */
#include "platform/x11/GdkFileChooser.h"

#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/GdkDialogCaller.h"
#include "platform/x11/GdkDisplayThread.h"

namespace gdkdesk {

namespace {

// What the row shows, copied for the display thread.
struct TRowLook {
    // UTF-8, as GTK takes it.
    std::string Caption, AddHint, RemoveHint;
    std::vector<std::string> Texts;
    // -1 is GTK's value for no active entry.
    int32_t ItemIndex = -1;
    bool AddEnabled = true, RemoveEnabled = false;
};

// Runs on the caller's thread while a post is being built, so the display thread gets a copy and
// does not read the live row.
TRowLook LookOf(const TFileChooserRow& Row)
{
    // Filled in the order of the fields; the empty braces stand for Texts, which the loop fills.
    // Reordering TRowLook means reordering this list too.
    TRowLook L{Utf16ToUtf8(Row.Caption), Utf16ToUtf8(Row.AddHint), Utf16ToUtf8(Row.RemoveHint), {}, Row.ItemIndex,
               Row.AddEnabled, Row.RemoveEnabled};
    for (const std::u16string& T : Row.Texts)
        L.Texts.push_back(Utf16ToUtf8(T));
    return L;
}

// Shared by both threads; the widgets only on the display thread.
struct TChooser {
    // Where PostToCaller sends its calls; made before the first post and closed after the wait.
    HWND Wake = nullptr;
    bool Save = false;
    GtkWidget* Dialog = nullptr;
    GtkWidget* Combo = nullptr;
    GtkWidget* AddButton = nullptr;
    GtkWidget* RemoveButton = nullptr;
    bool Updating = false; // the row is being refilled: its signals are ours
    // One owned reference for each, in the session's order, so that position plus one is the
    // session's FilterIndex.
    std::vector<GtkFileFilter*> Filters;
    // Set on the caller's thread by the last call Responded posts, which ends the wait.
    std::atomic<bool> Done{false};
    // Accepted and Chosen are written on the display thread before the call that sets Done is
    // posted, and read by the caller only after an answered wait.
    bool Accepted = false;
    std::vector<std::u16string> Chosen;
};

// Takes over a string GTK allocated and frees it; null gives an empty string, and g_free accepts
// null.
std::u16string Owned(gchar* Text)
{
    std::u16string S = Text ? Utf8ToUtf16(Text) : std::u16string();
    g_free(Text);
    return S;
}

// The name and folder shown now, to go with a report (the open chooser has no name box).
struct TShown {
    bool HasName = false;
    std::u16string Name, Folder;
};

// Asks the widgets, so it belongs on the display thread; callers take the result into the posted
// lambda rather than asking later.
TShown ShownNow(TChooser& C)
{
    GtkFileChooser* F = GTK_FILE_CHOOSER(C.Dialog);
    TShown S;
    S.Folder = Owned(gtk_file_chooser_get_current_folder(F));
    if (C.Save) {
        S.HasName = true;
        S.Name = Owned(gtk_file_chooser_get_current_name(F));
    }
    return S;
}

// An empty name is stored, since the user may have cleared the box. An empty folder means that GTK
// had none to report, so the session keeps the one it had.
void Apply(TFileChooserSession& Session, const TShown& Shown)
{
    if (Shown.HasName)
        Session.Name = Shown.Name;
    if (!Shown.Folder.empty())
        Session.Folder = Shown.Folder;
}

// Our own glyphs: a folder with a plus or a minus, grey when the button is off.
gboolean DrawFolderGlyph(GtkWidget* Widget, cairo_t* Cr, gpointer Plus)
{
    // Takes the parents into account, so disabling the button greys the glyph inside it.
    const bool On = gtk_widget_is_sensitive(Widget);
    // The same size GlyphButton requests. The half coordinates put a line one unit wide on whole
    // pixels instead of smearing it over two.
    const double W = 16, H = 14;
    cairo_set_line_width(Cr, 1);
    cairo_move_to(Cr, 0.5, 2.5);
    cairo_line_to(Cr, 5.5, 2.5);
    cairo_line_to(Cr, 7.5, 4.5);
    cairo_line_to(Cr, W - 4.5, 4.5);
    cairo_line_to(Cr, W - 4.5, H - 0.5);
    cairo_line_to(Cr, 0.5, H - 0.5);
    cairo_close_path(Cr);
    if (On)
        cairo_set_source_rgb(Cr, 0.93, 0.76, 0.30);
    else
        cairo_set_source_rgb(Cr, 0.80, 0.80, 0.80);
    // Keeps the path, which the stroke below needs for the outline.
    cairo_fill_preserve(Cr);
    cairo_set_source_rgb(Cr, On ? 0.45 : 0.55, On ? 0.33 : 0.55, On ? 0.05 : 0.55);
    cairo_stroke(Cr);
    // The sign in the lower right corner, over the folder.
    cairo_set_line_width(Cr, 2);
    cairo_set_source_rgb(Cr, On ? 0.05 : 0.6, On ? 0.45 : 0.6, On ? 0.10 : 0.6);
    if (!Plus)
        cairo_set_source_rgb(Cr, On ? 0.75 : 0.6, On ? 0.10 : 0.6, On ? 0.10 : 0.6);
    cairo_move_to(Cr, W - 8, H - 4);
    cairo_line_to(Cr, W - 1, H - 4);
    // The bar runs from x 8 to 15 at y 10; this one runs from y 6.5 to 13.5 at x 11.5, so they
    // cross in the middle. Without it the sign is a minus.
    if (Plus) {
        cairo_move_to(Cr, W - 4.5, H - 7.5);
        cairo_line_to(Cr, W - 4.5, H - 0.5);
    }
    cairo_stroke(Cr);
    // FALSE lets further draw handlers run.
    return FALSE;
}

GtkWidget* GlyphButton(bool Plus)
{
    GtkWidget* Button = gtk_button_new();
    GtkWidget* Glyph = gtk_drawing_area_new();
    gtk_widget_set_size_request(Glyph, 16, 14);
    // The user data is only a flag: non-null draws the plus, null the minus.
    g_signal_connect(Glyph, "draw", G_CALLBACK(DrawFolderGlyph), Plus ? GINT_TO_POINTER(1) : nullptr);
    gtk_container_add(GTK_CONTAINER(Button), Glyph);
    return Button;
}

// Does nothing when the dialog was opened without a row, or after Responded has cleared the
// pointers.
void ShowRow(TChooser& C, const TRowLook& L)
{
    if (!C.Combo)
        return;
    // Emptying the list and setting the active entry emit "changed" at once; the flag keeps that
    // handler from reporting them as the user's pick.
    C.Updating = true;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(C.Combo));
    for (const std::string& T : L.Texts)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(C.Combo), T.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(C.Combo), L.ItemIndex);
    gtk_widget_set_sensitive(C.AddButton, L.AddEnabled);
    gtk_widget_set_sensitive(C.RemoveButton, L.RemoveEnabled);
    C.Updating = false;
}

// The caller's session, reached from the display thread only through posted calls.
struct TReach {
    TChooser* C;
    TFileChooserSession* Session;
};

// The name and folder are read now, on the display thread, and stored in the session before Click
// runs on the caller's thread, so the row's handler sees what the user saw at the click.
void ReportRowClick(TChooser& C, TFileChooserSession* Session, std::function<void(TFileChooserRow&)> Click)
{
    PostToCaller(C.Wake, [Session, Shown = ShownNow(C), Click = std::move(Click)] {
        Apply(*Session, Shown);
        if (Session->Row)
            Click(*Session->Row);
    });
}

GtkWidget* MakeRow(TChooser& C, TFileChooserSession* Session, const TRowLook& L)
{
    GtkWidget* Box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(Box), gtk_label_new(L.Caption.c_str()), FALSE, FALSE, 0);
    C.Combo = gtk_combo_box_text_new();
    gtk_box_pack_start(GTK_BOX(Box), C.Combo, TRUE, TRUE, 0);
    C.AddButton = GlyphButton(true);
    gtk_widget_set_tooltip_text(C.AddButton, L.AddHint.c_str());
    gtk_box_pack_start(GTK_BOX(Box), C.AddButton, FALSE, FALSE, 0);
    C.RemoveButton = GlyphButton(false);
    gtk_widget_set_tooltip_text(C.RemoveButton, L.RemoveHint.c_str());
    gtk_box_pack_start(GTK_BOX(Box), C.RemoveButton, FALSE, FALSE, 0);
    // Owned by Box and deleted with it. The three handlers share this one pointer and sit on
    // children of Box.
    auto* Reach = new TReach{&C, Session};
    g_object_set_data_full(G_OBJECT(Box), "vn-reach", Reach, [](gpointer P) { delete static_cast<TReach*>(P); });
    g_signal_connect(C.AddButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer P) {
                         auto* R = static_cast<TReach*>(P);
                         ReportRowClick(*R->C, R->Session, [](TFileChooserRow& Row) { if (Row.OnAdd) Row.OnAdd(); });
                     }), Reach);
    g_signal_connect(C.RemoveButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer P) {
                         auto* R = static_cast<TReach*>(P);
                         ReportRowClick(*R->C, R->Session, [](TFileChooserRow& Row) { if (Row.OnRemove) Row.OnRemove(); });
                     }), Reach);
    g_signal_connect(C.Combo, "changed", G_CALLBACK(+[](GtkComboBox* Combo, gpointer P) {
                         auto* R = static_cast<TReach*>(P);
                         const int32_t Index = gtk_combo_box_get_active(Combo);
                         // A negative index means no entry is active, so there is nothing to pick.
                         if (R->C->Updating || Index < 0)
                             return;
                         ReportRowClick(*R->C, R->Session, [Index](TFileChooserRow& Row) { if (Row.OnPick) Row.OnPick(Index); });
                     }), Reach);
    // The handlers are already connected; Updating keeps this first fill silent.
    ShowRow(C, L);
    gtk_widget_show_all(Box);
    return Box;
}

// Counts from one: with the second filter current it returns 2. 0 means that none of ours is
// current, and callers then leave the session's index alone.
int32_t FilterIndexOf(TChooser& C)
{
    GtkFileFilter* Current = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(C.Dialog));
    for (size_t I = 0; I < C.Filters.size(); ++I)
        if (C.Filters[I] == Current)
            return int32_t(I) + 1;
    return 0;
}

// Everything Open needs, copied on the caller's thread, so that building the dialog does not read
// the session.
struct TOpening {
    bool Save;
    uint32_t Flags;
    std::string Title, Folder, Name;
    std::vector<std::pair<std::string, std::vector<std::string>>> Filters;
    int32_t FilterIndex;
    bool HasRow;
    TRowLook Row;
};

// Handles every response; anything but ACCEPT leaves Accepted false and Chosen empty.
void Responded(GtkDialog* Dialog, gint Response, gpointer Data)
{
    auto* C = static_cast<TChooser*>(Data);
    if (Response == GTK_RESPONSE_ACCEPT) {
        // The list and its strings are ours to free. GTK leaves out files without a local path, so
        // the list can be empty, and an accept with no names counts as not accepted.
        GSList* Names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(Dialog));
        for (GSList* N = Names; N; N = N->next)
            C->Chosen.push_back(Utf8ToUtf16(static_cast<const char*>(N->data)));
        g_slist_free_full(Names, g_free);
        C->Accepted = !C->Chosen.empty();
    }
    // The filter and the session pointer are both read from the dialog, so this has to come before
    // it is destroyed.
    const int32_t Index = FilterIndexOf(*C);
    auto* Session = static_cast<TFileChooserSession*>(g_object_get_data(G_OBJECT(Dialog), "vn-session"));
    gtk_widget_destroy(GTK_WIDGET(Dialog));
    for (GtkFileFilter* F : C->Filters)
        g_object_unref(F);
    C->Filters.clear();
    // Name, folder and row updates posted by the caller may still arrive; they test these pointers
    // and then do nothing.
    C->Dialog = C->Combo = C->AddButton = C->RemoveButton = nullptr;
    // Last: once the caller hears it, it lets the chooser go.
    PostToCaller(C->Wake, [C, Index, Session] {
        // Stored after a cancel as well, and without calling TypeChanged.
        if (Index > 0)
            Session->FilterIndex = Index;
        // Set after the index, so the session is complete when the wait ends.
        C->Done = true;
    });
}

void Open(TChooser& C, TFileChooserSession* Session, const TOpening& O)
{
    C.Save = O.Save;
    C.Dialog = gtk_file_chooser_dialog_new(O.Title.empty() ? nullptr : O.Title.c_str(), nullptr,
                                           O.Save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                           "_Cancel", GTK_RESPONSE_CANCEL, O.Save ? "_Save" : "_Open",
                                           GTK_RESPONSE_ACCEPT, nullptr);
    // The handlers' user data is the TChooser; this is how they find the session.
    g_object_set_data(G_OBJECT(C.Dialog), "vn-session", Session);
    gtk_dialog_set_default_response(GTK_DIALOG(C.Dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* F = GTK_FILE_CHOOSER(C.Dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(F, (O.Flags & fcOverwritePrompt) != 0);
    // Several files can be chosen only when opening, whatever the flags say for a save.
    gtk_file_chooser_set_select_multiple(F, !O.Save && (O.Flags & fcMultiSelect) != 0);
    for (const auto& [Description, Patterns] : O.Filters) {
        GtkFileFilter* Filter = gtk_file_filter_new();
        gtk_file_filter_set_name(Filter, Description.c_str());
        for (const std::string& P : Patterns)
            gtk_file_filter_add_pattern(Filter, P.c_str());
        // Turns the floating reference into our own. The chooser takes another, so the pointers
        // FilterIndexOf compares stay valid until Responded releases them.
        g_object_ref_sink(Filter);
        C.Filters.push_back(Filter);
        gtk_file_chooser_add_filter(F, Filter);
    }
    // One-based: 2 selects C.Filters[1]. With 0 or a number past the end, the choice is left to
    // GTK.
    if (O.FilterIndex >= 1 && size_t(O.FilterIndex) <= C.Filters.size())
        gtk_file_chooser_set_filter(F, C.Filters[size_t(O.FilterIndex - 1)]);
    if (!O.Folder.empty())
        gtk_file_chooser_set_current_folder(F, O.Folder.c_str());
    if (O.Save)
        gtk_file_chooser_set_current_name(F, O.Name.c_str());
    if (O.HasRow)
        gtk_file_chooser_set_extra_widget(F, MakeRow(C, Session, O.Row));
    g_signal_connect(C.Dialog, "current-folder-changed", G_CALLBACK(+[](GtkFileChooser* Chooser, gpointer P) {
                         auto* C = static_cast<TChooser*>(P);
                         auto* Session = static_cast<TFileChooserSession*>(g_object_get_data(G_OBJECT(Chooser), "vn-session"));
                         PostToCaller(C->Wake, [Session, Shown = ShownNow(*C)] {
                             // Comes first, so that FolderChanged gets the folder just shown, or
                             // the earlier one if GTK reported none.
                             Apply(*Session, Shown);
                             Session->FolderChanged(Session->Folder);
                         });
                     }), &C);
    g_signal_connect(C.Dialog, "notify::filter", G_CALLBACK(+[](GObject* Chooser, GParamSpec*, gpointer P) {
                         auto* C = static_cast<TChooser*>(P);
                         auto* Session = static_cast<TFileChooserSession*>(g_object_get_data(Chooser, "vn-session"));
                         const int32_t Index = FilterIndexOf(*C);
                         // No report when the current filter is none of ours.
                         if (Index > 0)
                             PostToCaller(C->Wake, [Session, Shown = ShownNow(*C), Index] {
                                 Apply(*Session, Shown);
                                 Session->TypeChanged(Index);
                             });
                     }), &C);
    g_signal_connect(C.Dialog, "response", G_CALLBACK(Responded), &C);
    gtk_widget_show_all(C.Dialog);
    gtk_window_present(GTK_WINDOW(C.Dialog));
}

TOpening OpeningOf(const TFileChooserSession& S)
{
    TOpening O{S.Save, S.Flags, Utf16ToUtf8(S.Title), Utf16ToUtf8(S.Folder), Utf16ToUtf8(S.Name), {}, S.FilterIndex,
               S.Row != nullptr, S.Row ? LookOf(*S.Row) : TRowLook{}};
    for (const TFileFilterEntry& E : S.Filters) {
        std::vector<std::string> Patterns;
        const std::string Masks = Utf16ToUtf8(E.Mask);
        size_t Start = 0;
        // "*.jpg;*.png" gives "*.jpg" with Start moving to 6, then "*.png", where no semicolon is
        // left. After a trailing semicolon Start equals the size, which substr allows; the empty
        // piece is dropped and the loop ends.
        while (Start <= Masks.size()) {
            const size_t Semi = Masks.find(';', Start);
            const std::string P = Masks.substr(Start, Semi == std::string::npos ? std::string::npos : Semi - Start);
            if (!P.empty())
                Patterns.push_back(P);
            if (Semi == std::string::npos)
                break;
            Start = Semi + 1;
        }
        O.Filters.emplace_back(Utf16ToUtf8(E.Description), std::move(Patterns));
    }
    return O;
}

} // namespace

// Blocks the caller's thread until the dialog is answered. True only with at least one chosen
// path; otherwise Session.Chosen is left as it was.
bool RunFileChooser(TGdkDisplayThread& Display, TFileChooserSession& Session)
{
    // Shared, because the posted lambdas hold it too and one may run after this function has
    // returned.
    auto C = std::make_shared<TChooser>();
    C->Wake = MakeCallerWindow();
    TFileChooserSession* S = &Session;
    // OpeningOf runs here, while the lambda is built; only Open itself runs on the display thread.
    Display.Post([C, S, O = OpeningOf(Session)] { Open(*C, S, O); });
    // The three hooks copy the session's value when called and test the widgets later, on the
    // display thread, as the dialog may have closed in between.
    Session.OnNameSet = [&Display, C, &Session] {
        Display.Post([C, Name = Utf16ToUtf8(Session.Name)] {
            if (C->Dialog && C->Save)
                gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(C->Dialog), Name.c_str());
        });
    };
    Session.OnFolderSet = [&Display, C, &Session] {
        Display.Post([C, Folder = Utf16ToUtf8(Session.Folder)] {
            if (C->Dialog)
                gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(C->Dialog), Folder.c_str());
        });
    };
    Session.OnRowChange = [&Display, C, &Session] {
        if (Session.Row)
            Display.Post([C, L = LookOf(*Session.Row)] { ShowRow(*C, L); });
    };
    const bool Answered = AwaitDialog(Display, C, C->Done, C->Dialog);
    // The hooks refer to Display and hold C, so they must not stay in a session that outlives this
    // call.
    Session.OnNameSet = Session.OnFolderSet = Session.OnRowChange = nullptr;
    CloseCallerWindow(C->Wake);
    if (!Answered || !C->Accepted)
        return false;
    Session.Chosen = C->Chosen;
    return true;
}

} // namespace gdkdesk
