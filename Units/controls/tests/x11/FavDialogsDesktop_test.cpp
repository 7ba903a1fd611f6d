// The favourite-folder dialogs on the desktop: GTK's chooser with the row of favourites under
// it, worked by xdotool on the x11 tests' own server.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "Units/controls/FavOpenDialog.h"
#include "Units/controls/tests/x11/ChooserOnDisplay.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// The favourites list of the shown chooser: its rectangle on the screen (empty when none).
TRect FavouritesListOnScreen()
{
    return OnDisplayThread<TRect>([] {
        GtkWidget* Chooser = ShownChooser();
        GtkWidget* Row = Chooser ? gtk_file_chooser_get_extra_widget(GTK_FILE_CHOOSER(Chooser)) : nullptr;
        if (!Row)
            return TRect{};
        GtkWidget* Combo = nullptr;
        GList* Children = gtk_container_get_children(GTK_CONTAINER(Row));
        for (GList* C = Children; C; C = C->next)
            if (GTK_IS_COMBO_BOX(C->data))
                Combo = GTK_WIDGET(C->data);
        g_list_free(Children);
        if (!Combo || !gtk_widget_get_mapped(Combo))
            return TRect{};
        int X = 0, Y = 0, OriginX = 0, OriginY = 0;
        gtk_widget_translate_coordinates(Combo, Chooser, 0, 0, &X, &Y);
        gdk_window_get_origin(gtk_widget_get_window(Chooser), &OriginX, &OriginY);
        return TRect{OriginX + X, OriginY + Y, OriginX + X + gtk_widget_get_allocated_width(Combo),
                     OriginY + Y + gtk_widget_get_allocated_height(Combo)};
    });
}

// The user at the chooser titled Title, from a thread of their own while the GUI thread waits in
// the chooser's loop; a chooser the steps left open is closed, so that the test fails, not hangs.
class TChooserUser {
public:
    TChooserUser(std::string Title, std::function<void()> Steps)
        : FTitle(std::move(Title)), FThread([this, Steps = std::move(Steps)] {
              x11test::RunOnDisplay("timeout 10 xdotool search --sync --onlyvisible --name '" + FTitle +
                                    "' windowfocus --sync sleep 0.5");
              Steps();
              for (int32_t Turn = 0; Turn < 100 && !Ended; ++Turn)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              for (int32_t Turn = 0; Turn < 20 && !Ended; ++Turn)
                  x11test::RunOnDisplay("timeout 5 xdotool search --onlyvisible --name '" + FTitle +
                                        "' windowfocus --sync key Escape; sleep 0.5");
          })
    {
    }
    ~TChooserUser() { End(); }
    void End()
    {
        Ended = true;
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::string FTitle;
    std::atomic<bool> Ended{false};
    std::thread FThread;
};

TStringList DesktopListOf(std::initializer_list<std::u16string> Items)
{
    TStringList L;
    for (const std::u16string& S : Items)
        L.Add(S);
    return L;
}

} // namespace

// The open dialog shows the row; picking a favourite with the pointer takes the chooser there,
// and a name typed there with Return comes back as the whole path.
TEST(FavDialogsDesktop, PickingAFavouriteGoesThereAndATypedNameComesBackWhole)
{
    VN_REQUIRE_X11("xdotool");
    vntest::TTempFolder Folder;
    std::filesystem::create_directories(Folder.Path("Start"));
    std::filesystem::create_directories(Folder.Path("Drums"));
    std::filesystem::create_directories(Folder.Path("Bass"));
    std::ofstream(Folder.Path("Bass/low.wav")) << "x";
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    ASSERT_TRUE(Kit.Shown());
    TFavOpenDialog D(nullptr);
    D.Title = u"Open a take";
    D.InitialDir = Folder.Path16("Start");
    D.SetFavorites(DesktopListOf({Folder.Path16("Drums"), Folder.Path16("Bass")}));
    std::atomic<bool> RowShown{false};
    TChooserUser User("Open a take", [&] {
        TRect List{};
        for (int32_t Turn = 0; Turn < 50 && List.Right == List.Left; ++Turn) {
            List = FavouritesListOnScreen();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        RowShown = List.Right > List.Left;
        if (!RowShown)
            return;
        const int X = (List.Left + List.Right) / 2, Y = (List.Top + List.Bottom) / 2;
        x11test::RunOnDisplay("xdotool mousemove " + std::to_string(X) + " " + std::to_string(Y) +
                              " click 1 sleep 0.5 key Down sleep 0.2 key Return sleep 0.8");
        x11test::RunOnDisplay("xdotool key ctrl+l sleep 0.3 type --delay 20 'low.wav'");
        x11test::RunOnDisplay("sleep 0.5; xdotool key Return");
    });
    const bool Opened = D.Execute();
    User.End();
    EXPECT_TRUE(RowShown) << "the favourites row under the chooser";
    ASSERT_TRUE(Opened);
    EXPECT_EQ(D.FileName, Folder.Path16("Bass/low.wav"));
    EXPECT_EQ(D.Favorites().Strings(0), Folder.Path16("Bass")) << "the favourite picked moved to the top";
}

// In the save dialog a change to a single-mask type renames the extension of the typed name.
TEST(FavDialogsDesktop, ATypeChangeRenamesTheExtensionInTheNameBox)
{
    VN_REQUIRE_X11("xdotool");
    vntest::TTempFolder Folder;
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    ASSERT_TRUE(Kit.Shown());
    TFavSaveDialog D(nullptr);
    D.Title = u"Save the take";
    D.Filter = u"Audio|*.wav;*.mp3|Wave|*.wav";
    D.FilterIndex = 1;
    D.InitialDir = Folder.Path16("");
    D.FileName = u"take1.mp3";
    TChooserUser User("Save the take", [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The type as the chooser's own list sets it.
        OnDisplayThread<bool>([] {
            GtkWidget* Chooser = ShownChooser();
            if (!Chooser)
                return false;
            GSList* Filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(Chooser));
            if (g_slist_length(Filters) == 2)
                gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(Chooser), GTK_FILE_FILTER(g_slist_nth_data(Filters, 1)));
            g_slist_free(Filters);
            return true;
        });
        x11test::RunOnDisplay("sleep 0.8; xdotool key Return");
    });
    const bool Saved = D.Execute();
    User.End();
    ASSERT_TRUE(Saved);
    EXPECT_EQ(D.FilterIndex, 2);
    EXPECT_EQ(D.FileName, Folder.Path16("take1.wav"));
}
