/*
 * Shows GTK's folder dialog on the display thread for a browse session whose caller waits on
 * another thread. RunFolderChooser posts Open with copies of the session's texts and waits until
 * Done is set. Selections are posted to the session's window, and changes of status text and OK
 * state come back through OnChange. The answer is left in the shared TChooser under its lock and
 * is null unless a folder was accepted.
 */
#include "platform/x11/GdkFolderChooser.h"

#include <gtk/gtk.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/GdkDialogCaller.h"
#include "platform/x11/GdkDisplayThread.h"

namespace gdkdesk {

namespace {

// Shared by the caller's thread and the display thread; the widgets only on the latter.
struct TChooser {
    HWND Wake = nullptr; // the session's window
    GtkWidget* Dialog = nullptr;
    GtkWidget* StatusLabel = nullptr;
    // Guards Chosen, which Responded writes and RunFolderChooser moves out.
    std::mutex Lock;
    std::unique_ptr<TShellItem> Chosen;
    // Set only after Chosen is in place and the dialog is gone.
    std::atomic<bool> Done{false};
};

std::string Utf8(const std::u16string& S) { return Utf16ToUtf8(S); }

// The name is the part after the last slash: "/srv/photos" gives "photos". For "/" or a path that
// ends in a slash that part would be empty, so the whole path serves as the name; a null path
// gives two empty strings.
TShellItem ItemOf(const char* Path)
{
    std::string P = Path ? Path : "";
    const size_t Slash = P.find_last_of('/');
    const std::string Name = Slash == std::string::npos || Slash + 1 == P.size() ? P : P.substr(Slash + 1);
    return {Utf8ToUtf16(P), Utf8ToUtf16(Name)};
}

void SelectionChanged(GtkFileChooser* Chooser, gpointer Data)
{
    auto* C = static_cast<TChooser*>(Data);
    gchar* Path = gtk_file_chooser_get_filename(Chooser);
    // Null when nothing with a local path is selected; the session then hears nothing.
    if (Path) {
        TBrowseSession::PostSelect(C->Wake, ItemOf(Path));
        g_free(Path);
    }
}

void Responded(GtkDialog* Dialog, gint Response, gpointer Data)
{
    auto* C = static_cast<TChooser*>(Data);
    if (Response == GTK_RESPONSE_ACCEPT) {
        gchar* Path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(Dialog));
        std::lock_guard<std::mutex> Guard(C->Lock);
        if (Path)
            C->Chosen = std::make_unique<TShellItem>(ItemOf(Path));
        g_free(Path);
    }
    gtk_widget_destroy(GTK_WIDGET(Dialog));
    // An OnChange update that arrives later tests this pointer before it touches the label or the
    // button.
    C->Dialog = nullptr;
    // Set before the message is posted, so that a loop woken by it finds the flag true. WM_NULL
    // itself asks for nothing.
    C->Done = true;
    PostMessage(C->Wake, WM_NULL, 0, 0);
}

void Open(TChooser& C, const std::string& Title, const std::string& Text, const std::string& StatusText,
          const std::string& Selection, const std::string& Root, bool OkEnabled, TRect Place)
{
    C.Dialog = gtk_file_chooser_dialog_new(Title.empty() ? nullptr : Title.c_str(), nullptr,
                                           GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL,
                                           "_OK", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* Chooser = GTK_FILE_CHOOSER(C.Dialog);
    GtkBox* Content = GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(C.Dialog)));
    GtkWidget* TextLabel = gtk_label_new(Text.c_str());
    gtk_box_pack_start(Content, TextLabel, FALSE, FALSE, 4);
    // Packing put the label after the chooser, which was already in the box; position 0 moves it
    // above.
    gtk_box_reorder_child(Content, TextLabel, 0);
    C.StatusLabel = gtk_label_new(StatusText.c_str());
    gtk_file_chooser_set_extra_widget(Chooser, C.StatusLabel);
    if (!Root.empty())
        gtk_file_chooser_set_current_folder(Chooser, Root.c_str());
    // Comes after Root because it also moves the chooser to the folder that holds the selection;
    // in the other order Root would replace it.
    if (!Selection.empty())
        gtk_file_chooser_set_filename(Chooser, Selection.c_str());
    gtk_dialog_set_response_sensitive(GTK_DIALOG(C.Dialog), GTK_RESPONSE_ACCEPT, OkEnabled);
    g_signal_connect(C.Dialog, "selection-changed", G_CALLBACK(SelectionChanged), &C);
    g_signal_connect(C.Dialog, "response", G_CALLBACK(Responded), &C);
    // Only the corner of the session's window is used; the size is left to GTK.
    gtk_window_move(GTK_WINDOW(C.Dialog), Place.Left, Place.Top);
    gtk_widget_show_all(C.Dialog);
    gtk_window_present(GTK_WINDOW(C.Dialog));
}

} // namespace

// Runs on the caller's thread and returns null after a cancel, since only an accepted path fills
// Chosen.
std::unique_ptr<TShellItem> RunFolderChooser(TGdkDisplayThread& Display, TBrowseSession& Session)
{
    auto C = std::make_shared<TChooser>();
    C->Wake = Session.Window();
    TRect Place{0, 0, 0, 0};
    GetWindowRect(Session.Window(), Place);
    const TBrowseInfo& Info = Session.Info;
    // The captures are converted here, on the caller's thread. A missing Root becomes an empty
    // string, which Open skips.
    Display.Post([C, Title = Utf8(Session.Caption()), Text = Utf8(Info.Title), StatusText = Utf8(Session.StatusText),
                  Selection = Utf8(Session.Selection), Root = Info.Root ? Utf8(Info.Root->Path) : std::string(),
                  Ok = Session.OkEnabled, Place] { Open(*C, Title, Text, StatusText, Selection, Root, Ok, Place); });
    Session.OnChange = [&Display, C, &Session] {
        Display.Post([C, StatusText = Utf8(Session.StatusText), Ok = Session.OkEnabled] {
            if (!C->Dialog)
                return;
            gtk_label_set_text(GTK_LABEL(C->StatusLabel), StatusText.c_str());
            gtk_dialog_set_response_sensitive(GTK_DIALOG(C->Dialog), GTK_RESPONSE_ACCEPT, Ok);
        });
    };
    AwaitDialog(Display, C, C->Done, C->Dialog);
    // The hook refers to Display and to this run's chooser, so it is dropped before returning.
    Session.OnChange = nullptr;
    // Declared after C, so the mutex is unlocked before C can be released.
    std::lock_guard<std::mutex> Guard(C->Lock);
    // The move is needed: Chosen is a member, not a local, and a unique_ptr cannot be copied.
    return std::move(C->Chosen);
}

} // namespace gdkdesk
