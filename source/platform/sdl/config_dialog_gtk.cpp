#include "platform/sdl/config_dialog_gtk.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <gtk/gtk.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
}

} // namespace

ConfigDialogAnswer RunConfigDialogInThisProcess(const ConfigDialogContent& content) {
    ConfigDialogAnswer answer;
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
    const bool selectable = content.selectedEntry >= 0 &&
                            static_cast<std::size_t>(content.selectedEntry) < content.modeEntries.size();
    gtk_combo_box_set_active(GTK_COMBO_BOX(modes), selectable ? content.selectedEntry : -1);
    gtk_widget_set_size_request(modes, 200, -1);
    GtkWidget* fullscreen = CheckBox("Fullscreen", content.fullscreen);
    GtkWidget* vsync = CheckBox("Vertical Sync", content.vsync);

    gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), modes, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), fullscreen, 0, 1, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), vsync, 0, 2, 2, 1);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);

    GtkWidget* demo = gtk_dialog_add_button(GTK_DIALOG(dialog), "Demo", GTK_RESPONSE_OK);
    gtk_style_context_add_class(gtk_widget_get_style_context(demo), GTK_STYLE_CLASS_SUGGESTED_ACTION);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Die", GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);

    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(demo);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));

    if (response == GTK_RESPONSE_OK) {
        answer.result = DialogResult::Demo;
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
    gtk_widget_destroy(dialog);
    DrainEvents();
    return answer;
}

namespace {

// The answer as the dialog's process hands it over: result, the two boxes, whether an entry is
// selected, then the entry's text.
std::string Encode(const ConfigDialogAnswer& answer) {
    std::string bytes;
    bytes += static_cast<char>(answer.result);
    bytes += static_cast<char>(answer.fullscreen ? 1 : 0);
    bytes += static_cast<char>(answer.vsync ? 1 : 0);
    bytes += static_cast<char>(answer.selectedEntry ? 1 : 0);
    if (answer.selectedEntry) {
        bytes += *answer.selectedEntry;
    }
    return bytes;
}

ConfigDialogAnswer Decode(const std::string& bytes) {
    ConfigDialogAnswer answer;
    if (bytes.size() < 4 ||
        static_cast<unsigned char>(bytes[0]) > static_cast<unsigned char>(DialogResult::Failed)) {
        return answer; // the dialog's process ended without answering
    }
    answer.result = static_cast<DialogResult>(bytes[0]);
    answer.fullscreen = bytes[1] != 0;
    answer.vsync = bytes[2] != 0;
    if (bytes[3] != 0) {
        answer.selectedEntry = bytes.substr(4);
    }
    return answer;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

// GTK cannot be shut down once started: its display connection, font and theme caches and
// worker threads would stay in the demo's process for the whole demo. The dialog therefore runs in
// a process of its own, which hands the answer back and ends.
ConfigDialogAnswer RunConfigDialog(const ConfigDialogContent& content) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return RunConfigDialogInThisProcess(content);
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return RunConfigDialogInThisProcess(content);
    }
    if (child == 0) {
        ::close(channel[0]);
        const bool sent = WriteAll(channel[1], Encode(RunConfigDialogInThisProcess(content)));
        ::close(channel[1]);
        std::fflush(nullptr);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    const std::string bytes = ReadAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return Decode(bytes);
}

} // namespace platform
