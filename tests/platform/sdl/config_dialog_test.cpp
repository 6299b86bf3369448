/*
 * Answers the configuration dialog as a user would and checks what comes back. The dialog holds
 * its caller until it is answered, so a 20 ms timer is set before it is run; the timer fires in
 * the dialog's own main loop, finds the window among GTK's toplevels, collects its widgets and
 * then clicks, presses a key or closes. The last test runs the dialog in another process and
 * checks that the timer did not act in this one.
 */
#include "platform/sdl/config_dialog_gtk.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace {

// What a person sees in the open dialog, found by walking its widgets.
struct DialogWidgets {
    // The pointers are borrowed from GTK and hold only while the dialog exists; null means the
    // widget was not found.
    GtkWindow* window = nullptr;
    std::vector<std::string> labels;
    GtkComboBoxText* modes = nullptr;
    GtkToggleButton* fullscreen = nullptr;
    GtkToggleButton* vsync = nullptr;
    GtkButton* demo = nullptr;
    GtkButton* die = nullptr;
};

// Walks the widget tree depth first. The order of the checks matters: a combo box and a button are
// containers too, and a check button is also a button, so the narrower type is asked for first.
// Each return keeps the walk out of the widget's inside, so `labels` holds the free-standing
// labels and not the captions of the buttons.
void Collect(GtkWidget* widget, DialogWidgets& found) {
    if (GTK_IS_COMBO_BOX_TEXT(widget)) {
        found.modes = GTK_COMBO_BOX_TEXT(widget);
        return;
    }
    if (GTK_IS_LABEL(widget)) {
        found.labels.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
        return;
    }
    if (GTK_IS_CHECK_BUTTON(widget)) {
        // A check box with any caption but "Fullscreen" is taken for the vsync one.
        const std::string label = gtk_button_get_label(GTK_BUTTON(widget));
        (label == "Fullscreen" ? found.fullscreen : found.vsync) = GTK_TOGGLE_BUTTON(widget);
        return;
    }
    if (GTK_IS_BUTTON(widget)) {
        // Null for a button without a text, such as one that shows only an icon.
        const char* label = gtk_button_get_label(GTK_BUTTON(widget));
        if (label != nullptr && std::string(label) == "Demo") {
            found.demo = GTK_BUTTON(widget);
        } else if (label != nullptr && std::string(label) == "Die") {
            found.die = GTK_BUTTON(widget);
        }
        return;
    }
    if (GTK_IS_CONTAINER(widget)) {
        // The list is the caller's to free, but the widgets in it still belong to the container.
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) {
            Collect(GTK_WIDGET(child->data), found);
        }
        g_list_free(children);
    }
}

// Gives a null `window` when no visible window has the title, which the timers read as "not yet"
// and one test as "gone".
DialogWidgets FindDialog() {
    DialogWidgets found;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        const char* title = gtk_window_get_title(window);
        if (title != nullptr && std::string(title) == "Configuration" &&
            gtk_widget_get_visible(GTK_WIDGET(window))) {
            found.window = window;
            Collect(GTK_WIDGET(window), found);
        }
    }
    g_list_free(toplevels);
    return found;
}

// Hands a key press straight to the window, without the window system. The window must be
// realized, since it has no GdkWindow before that.
void PressKey(GtkWindow* window, guint keyval) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the event's window, so the event needs one of its own;
    // without it the dialog's reference would be lost.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
    event->key.keyval = keyval;
    event->key.send_event = TRUE;
    gtk_widget_event(GTK_WIDGET(window), event);
    gdk_event_free(event);
}

// Runs the dialog and, once it is on screen, lets `act` look at it and answer it the way a user would.
platform::ConfigDialogAnswer RunAnswered(const platform::ConfigDialogContent& content,
                                         std::function<void(const DialogWidgets&)> act) {
    // g_timeout_add takes a plain function, so the callback cannot capture `act` and finds it here
    // instead. One dialog at a time can be answered this way.
    static std::function<void(const DialogWidgets&)> s_act;
    s_act = std::move(act);
    // Set before the dialog runs, because the call below comes back only once the dialog was
    // answered.
    g_timeout_add(
        20,
        [](gpointer) -> gboolean {
            const DialogWidgets dialog = FindDialog();
            // Looks again every 20 ms until the dialog is on screen; before that there is nothing
            // a user could click.
            if (dialog.window == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(dialog.window))) {
                return G_SOURCE_CONTINUE;
            }
            // `act` has to end the dialog: it runs once, and nothing else here would end it.
            // Removing the timer keeps it from answering the dialog of the next test.
            s_act(dialog);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    return platform::RunConfigDialogInThisProcess(content);
}

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Unlike gtk_init, this reports a missing display instead of ending the process. A skip in
        // SetUp also keeps the test body from running.
        if (!gtk_init_check(nullptr, nullptr)) {
            GTEST_SKIP() << "no display";
        }
    }

    // The first entry is chosen and both boxes are ticked.
    const platform::ConfigDialogContent m_content{
        {"1920x1080 @ 60.00Hz", "1280x720 @ 60.00Hz"}, 0, true, true};
};

TEST_F(ConfigDialogTest, ShowsTheLabelsTheListAndTheBoxesAsGiven) {
    // The second entry and two different boxes, so that a dialog that chose the first entry or
    // swapped the boxes would be noticed.
    const platform::ConfigDialogContent content{
        {"1920x1080 @ 60.00Hz", "1280x720 @ 50.00Hz"}, 1, true, false};
    // Proves that the checks in the callback ran at all.
    bool looked = false;
    const platform::ConfigDialogAnswer answer = RunAnswered(content, [&](const DialogWidgets& dialog) {
        looked = true;
        EXPECT_NE(std::find(dialog.labels.begin(), dialog.labels.end(), "Resolution:"), dialog.labels.end());
        ASSERT_NE(dialog.modes, nullptr);
        ASSERT_NE(dialog.fullscreen, nullptr);
        ASSERT_NE(dialog.vsync, nullptr);
        ASSERT_NE(dialog.demo, nullptr);
        ASSERT_NE(dialog.die, nullptr);
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(dialog.modes));
        EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 2);
        EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(dialog.modes)), 1);
        EXPECT_TRUE(gtk_toggle_button_get_active(dialog.fullscreen));
        EXPECT_FALSE(gtk_toggle_button_get_active(dialog.vsync));
        EXPECT_TRUE(gtk_window_get_modal(dialog.window));
        gtk_button_clicked(dialog.demo);
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(answer.result, platform::DialogResult::Demo);
    EXPECT_EQ(answer.selectedEntry, "1280x720 @ 50.00Hz");
    EXPECT_TRUE(answer.fullscreen);
    EXPECT_FALSE(answer.vsync);
    EXPECT_EQ(FindDialog().window, nullptr) << "the dialog is gone when the answer is in";
}

// Changes all three settings from what m_content gave, so an answer that merely repeated the
// content would fail.
TEST_F(ConfigDialogTest, DemoReadsTheChosenEntryAndBoxes) {
    const platform::ConfigDialogAnswer answer = RunAnswered(m_content, [](const DialogWidgets& dialog) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(dialog.modes), 1);
        gtk_toggle_button_set_active(dialog.fullscreen, FALSE);
        gtk_toggle_button_set_active(dialog.vsync, FALSE);
        gtk_button_clicked(dialog.demo);
    });
    EXPECT_EQ(answer.result, platform::DialogResult::Demo);
    EXPECT_EQ(answer.selectedEntry, "1280x720 @ 60.00Hz");
    EXPECT_FALSE(answer.fullscreen);
    EXPECT_FALSE(answer.vsync);
}

TEST_F(ConfigDialogTest, EndsAsTheUserEndsIt) {
    struct Case {
        const char* how;
        std::function<void(const DialogWidgets&)> act;
        platform::DialogResult result;
    };
    // Both Enter keys have codes of their own, so each gets a row.
    const Case cases[] = {
        {"Return presses \"Demo\"", [](const DialogWidgets& d) { PressKey(d.window, GDK_KEY_Return); },
         platform::DialogResult::Demo},
        {"keypad Enter presses \"Demo\"",
         [](const DialogWidgets& d) { PressKey(d.window, GDK_KEY_KP_Enter); }, platform::DialogResult::Demo},
        {"Escape is \"Die\"", [](const DialogWidgets& d) { PressKey(d.window, GDK_KEY_Escape); },
         platform::DialogResult::Die},
        {"\"Die\"", [](const DialogWidgets& d) { gtk_button_clicked(d.die); }, platform::DialogResult::Die},
        {"closing the dialog is \"Die\"", [](const DialogWidgets& d) { gtk_window_close(d.window); },
         platform::DialogResult::Die},
    };
    for (const Case& c : cases) {
        const platform::ConfigDialogAnswer answer = RunAnswered(m_content, c.act);
        EXPECT_EQ(answer.result, c.result) << c.how;
        // After "Die" only the result is checked; the other fields are left open.
        if (c.result == platform::DialogResult::Demo) {
            EXPECT_EQ(answer.selectedEntry, "1920x1080 @ 60.00Hz") << c.how;
            EXPECT_TRUE(answer.fullscreen && answer.vsync) << c.how;
        }
    }
}

TEST_F(ConfigDialogTest, AnEmptyListAnswersWithoutAnEntry) {
    // With no entries the chosen index is -1. The answer must then hold no entry at all, which is
    // different from an empty text.
    const platform::ConfigDialogAnswer answer =
        RunAnswered({{}, -1, false, true}, [](const DialogWidgets& d) { gtk_button_clicked(d.demo); });
    EXPECT_EQ(answer.result, platform::DialogResult::Demo);
    EXPECT_FALSE(answer.selectedEntry.has_value());
    EXPECT_FALSE(answer.fullscreen);
    EXPECT_TRUE(answer.vsync);
}

} // namespace

namespace {

// The demo runs the dialog in a process of its own. This process stays without GTK: the answer
// given in the other process (by the same timer, which that process inherits) comes back whole.
TEST(ConfigDialogProcess, TheAnswerComesBackFromTheDialogsOwnProcess) {
    // Asks the environment and not gtk_init_check, which would start GTK in this process.
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no display";
    }
    // Static so that the callback can reach it without a capture. The other process sets its own
    // copy, and this one stays false.
    static bool s_answered = false;
    const guint timer = g_timeout_add(
        20,
        [](gpointer) -> gboolean {
            const DialogWidgets dialog = FindDialog();
            if (dialog.window == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(dialog.window))) {
                return G_SOURCE_CONTINUE;
            }
            gtk_combo_box_set_active(GTK_COMBO_BOX(dialog.modes), 1);
            gtk_toggle_button_set_active(dialog.vsync, FALSE);
            gtk_button_clicked(dialog.demo);
            s_answered = true;
            return G_SOURCE_REMOVE;
        },
        nullptr);
    const platform::ConfigDialogAnswer answer =
        platform::RunConfigDialog({{"1920x1080 @ 60.00Hz", "1280x720 @ 60.00Hz"}, 0, true, true});
    EXPECT_FALSE(s_answered) << "the dialog ran in the other process";
    // The callback removed the timer only in the other process. Here it is still pending and would
    // answer the next dialog run in this process.
    g_source_remove(timer);
    EXPECT_EQ(answer.result, platform::DialogResult::Demo);
    EXPECT_EQ(answer.selectedEntry, "1280x720 @ 60.00Hz");
    EXPECT_TRUE(answer.fullscreen);
    EXPECT_FALSE(answer.vsync);
}

} // namespace
