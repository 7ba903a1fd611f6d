#pragma once
// GTK's file chooser as a desktop test finds it: asked on the display thread, which owns GTK.
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>

// Work on the display thread, which runs GLib's default context; its answer within a second.
template <class T> T OnDisplayThread(std::function<T()> Work)
{
    auto Call = new std::pair<std::function<T()>, std::promise<T>>(std::move(Work), std::promise<T>());
    std::future<T> Answer = Call->second.get_future();
    g_idle_add(
        [](gpointer P) -> gboolean {
            std::unique_ptr<std::pair<std::function<T()>, std::promise<T>>> C(
                static_cast<std::pair<std::function<T()>, std::promise<T>>*>(P));
            C->second.set_value(C->first());
            return G_SOURCE_REMOVE;
        },
        Call);
    return Answer.wait_for(std::chrono::seconds(1)) == std::future_status::ready ? Answer.get() : T();
}

inline GtkWidget* ShownChooser()
{
    GtkWidget* Found = nullptr;
    GList* Windows = gtk_window_list_toplevels();
    for (GList* W = Windows; W; W = W->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(W->data) && gtk_widget_get_visible(GTK_WIDGET(W->data)))
            Found = GTK_WIDGET(W->data);
    g_list_free(Windows);
    return Found;
}
