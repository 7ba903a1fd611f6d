/* The start-up benchmark's reference: a minimal GTK 3 program that shows one window of the
   program's main-window size in the middle of the screen and paints it once. */
#include <gtk/gtk.h>

static gboolean Draw(GtkWidget* Widget, cairo_t* Cr, gpointer Data)
{
    (void)Widget;
    (void)Data;
    cairo_set_source_rgb(Cr, 0.2, 0.22, 0.25);
    cairo_paint(Cr);
    return TRUE;
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(Window), 1280, 760);
    gtk_window_set_position(GTK_WINDOW(Window), GTK_WIN_POS_CENTER);
    gtk_window_set_decorated(GTK_WINDOW(Window), FALSE);
    g_signal_connect(Window, "draw", G_CALLBACK(Draw), NULL);
    g_signal_connect(Window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show(Window);
    gtk_main();
    return 0;
}
