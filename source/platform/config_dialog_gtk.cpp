/*
 * Builds the configuration dialog with GTK, runs it modally and turns the response into an answer.
 * The buttons and the key handler send the same two response codes, so RunConfigDialog has one
 * place to decide between "Demo" and "Die". The widgets are read after the dialog's loop ends and
 * before the dialog is destroyed.
 */
#include "platform/config_dialog.h"

#include <gtk/gtk.h>

namespace platform {
namespace {

// Return presses the default button "Demo" and Escape means "Die", wherever the focus is; the open
// drop-down list is a window of its own and keeps its keys.
gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
        // TRUE ends the handling of the key here. Otherwise a focused "Die" button or check box
        // could also act on Return.
        return TRUE;
    case GDK_KEY_Escape:
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

GtkWidget* CheckBox(const char* label, bool ticked) {
    GtkWidget* box = gtk_check_button_new_with_label(label);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), ticked ? TRUE : FALSE);
    return box;
}

// Lets GTK finish unmapping and destroying windows, so nothing of the dialog stays on screen.
void DrainEvents() {
    // FALSE keeps each iteration from blocking, so the loop ends once the queue is empty.
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
}

} // namespace

ConfigDialogAnswer RunConfigDialog(const ConfigDialogContent& content) {
    ConfigDialogAnswer answer;
    // Unlike gtk_init, this reports a missing display instead of ending the process. The answer
    // then still holds its initial result, Failed.
    if (!gtk_init_check(nullptr, nullptr)) {
        return answer;
    }

    GtkWidget* dialog = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_title(window, "Configuration");
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_container_set_border_width(GTK_CONTAINER(dialog), 12);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 10);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 24);
    gtk_widget_set_margin_bottom(grid, 18);

    GtkWidget* label = gtk_label_new("Resolution:");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    GtkWidget* modes = gtk_combo_box_text_new();
    for (const std::string& entry : content.modeEntries) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(modes), entry.c_str());
    }
    // With three entries, 0 to 2 are selectable; 3 or -1 becomes -1, which GTK takes as no active
    // entry.
    const bool selectable = content.selectedEntry >= 0 &&
                            static_cast<std::size_t>(content.selectedEntry) < content.modeEntries.size();
    gtk_combo_box_set_active(GTK_COMBO_BOX(modes), selectable ? content.selectedEntry : -1);
    gtk_widget_set_size_request(modes, 200, -1);
    GtkWidget* fullscreen = CheckBox("Fullscreen", content.fullscreen);
    GtkWidget* vsync = CheckBox("Vertical Sync", content.vsync);

    // The numbers are column, row, width and height: the label and list share row 0, and each box
    // spans both columns below.
    gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), modes, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), fullscreen, 0, 1, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), vsync, 0, 2, 2, 1);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);

    GtkWidget* demo = gtk_dialog_add_button(GTK_DIALOG(dialog), "Demo", GTK_RESPONSE_OK);
    gtk_style_context_add_class(gtk_widget_get_style_context(demo), GTK_STYLE_CLASS_SUGGESTED_ACTION);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Die", GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // A handler connected to the dialog itself runs before the window passes the key on to the
    // focused widget.
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);

    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(demo);
    // Runs a nested main loop until a response arrives. During it GTK keeps a closed dialog from
    // being destroyed, so the widgets remain valid afterwards.
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));

    if (response == GTK_RESPONSE_OK) {
        answer.result = DialogResult::Demo;
        // GTK returns a newly allocated string, or null when nothing is selected; it is copied and
        // then freed.
        if (gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(modes))) {
            answer.selectedEntry = std::string(text);
            g_free(text);
        }
        answer.fullscreen = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(fullscreen)) == TRUE;
        answer.vsync = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(vsync)) == TRUE;
    } else {
        // "Die", Escape, and closing the dialog (which GTK reports as a deleted window).
        answer.result = DialogResult::Die;
    }
    // Destroying the dialog also destroys the list and boxes inside it, so their state has to be
    // read first.
    gtk_widget_destroy(dialog);
    DrainEvents();
    return answer;
}

} // namespace platform
