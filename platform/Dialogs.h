#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Every message box, question, text prompt, form, file chooser and pop-up menu of
// the program passes through here, so that a test can see what the user would
// have been shown and answer it. This header stays free of GUI headers: the data
// store uses it too.

namespace juce
{
class Component;
}

enum class DialogKind
{
    message,     // one button
    okCancel,    // two buttons, the first confirms
    yesNo,       // two buttons, the first confirms
    multiButton, // any number of buttons; the answer is the button's index
    textInput,   // a text field with OK and Cancel
    notice,      // a window without buttons, shown while the program works
    openFile,
    saveFile,
    chooseFolder,
    openFiles, // several files at once
    form,      // labelled fields with OK and Cancel
    textBlock, // one multi-line text with OK and Cancel
    menu       // a pop-up menu; the answer is the chosen item's id
};

enum class DialogIcon
{
    none,
    info,
    warning,
    question
};

// One entry of a pop-up menu.
struct DialogMenuItem
{
    enum class Type
    {
        item,
        separator,
        header, // a section header, not selectable
        subMenu
    };
    Type type = Type::item;
    juce::String text;
    int id = 0; // items only; never 0
    bool enabled = true;
    bool ticked = false;
    std::vector<DialogMenuItem> subItems; // subMenu
};

class DialogMenu
{
public:
    DialogMenu& addItem(int id, const juce::String& text, bool enabled = true, bool ticked = false);
    DialogMenu& addSeparator();
    DialogMenu& addSectionHeader(const juce::String& text);
    DialogMenu& addSubMenu(const juce::String& text, const DialogMenu& subMenu,
                           bool enabled = true);

    // The first selectable item with this text or id, sub-menus included; null if none.
    const DialogMenuItem* findText(const juce::String& text) const;
    const DialogMenuItem* findId(int id) const;

    // One line per entry, for tests and logs: "[Header]", "-", "Item", "* Ticked item",
    // "(Disabled item)", "Sub-menu >" followed by its entries indented by two spaces.
    juce::StringArray describe() const;

    bool isEmpty() const { return items.empty(); }

    std::vector<DialogMenuItem> items;
};

enum class DialogFieldKind
{
    text,      // one line
    textBlock, // several lines, word-wrapped; Return starts a new line
    choice     // a button that opens a menu; it shows the chosen item's text
};

// One field of a form. A test finds it by name or label and answers it by value:
// the text, or for a choice the text of the item to pick.
struct DialogField
{
    DialogFieldKind kind = DialogFieldKind::text;
    juce::String name;
    juce::String label; // shown with the field; may be empty
    juce::String text;  // text fields: the initial and then the entered text
    int width = 0;      // 0: the form decides
    int height = 0;
    bool besidePrevious = false; // choices: in one row with the choice before

    DialogMenu menu;
    int choice = 0;            // id of the chosen item; 0 for none
    juce::String noChoiceText; // shown when the choice is none of the items
    juce::String actionText;   // an extra last item that runs onAction instead of choosing
    std::function<void(DialogField&)> onAction; // may change the menu; the choice stays

    static constexpr int actionItemId = 0x7fffffff;

    static DialogField textLine(const juce::String& name, const juce::String& label,
                                const juce::String& text);
    static DialogField textBlockOf(const juce::String& name, const juce::String& text, int width,
                                   int height);
    static DialogField choiceOf(const juce::String& name, const juce::String& label,
                                const DialogMenu& menu, int choice, int width = 0);

    // What the choice button reads.
    juce::String choiceText() const;
    // The menu as shown: the items, then a separator and the action item if there is one.
    DialogMenu shownMenu() const;
};

struct DialogForm
{
    std::vector<DialogField> fields;

    DialogField& add(DialogField field);

    // The field with this name or, failing that, this label; null if none.
    DialogField* find(const juce::String& nameOrLabel);
    const DialogField* find(const juce::String& nameOrLabel) const;

    juce::String getText(const juce::String& nameOrLabel) const;
    int getChoice(const juce::String& nameOrLabel) const;
};

struct DialogRequest
{
    DialogKind kind = DialogKind::message;
    DialogIcon icon = DialogIcon::none;
    juce::String title;
    juce::String text;
    juce::StringArray buttons;         // button texts, in the order shown
    juce::String initialText;          // textInput
    juce::File initialFile;            // file choosers: start folder or proposed file
    juce::String filePatterns;         // file choosers, e.g. "*.wav;*.aif"
    DialogForm form;                   // form, textBlock (its one field)
    DialogMenu menu;                   // menu
    juce::Component* anchor = nullptr; // form: centred over it; menu: shown under it
};

// A field answered by a test: the field's name or label, and its value (the text,
// or the text of the item to pick; picking the action item runs the action).
struct DialogFieldEntry
{
    juce::String field;
    juce::String value;
};

struct DialogAnswer
{
    DialogAnswer() = default;
    DialogAnswer(int buttonIndex, juce::String answerText = {}, juce::File answerFile = {})
        : button(buttonIndex), text(std::move(answerText)), file(std::move(answerFile))
    {
    }

    int button = 0;                // index into the request's buttons; -1 for a cancelled chooser
    juce::String text;             // textInput, textBlock; menu: the item to pick, by text (tests)
    juce::File file;               // file choosers
    juce::Array<juce::File> files; // openFiles
    int itemId = 0;                // menu: the chosen item, 0 for none
    DialogForm form;               // form: every field as the user left it
    std::vector<DialogFieldEntry> entries; // form: values a test gives, applied in order
};

// A notice on screen; it goes when this object is destroyed.
class DialogNotice
{
public:
    virtual ~DialogNotice() = default;
};

class DialogResponder
{
public:
    virtual ~DialogResponder() = default;
    virtual DialogAnswer respond(const DialogRequest& request) = 0;
};

// A responder that keeps every request and answers from a script; when the
// script is empty it takes the request's first button with the values as they
// are (or cancels a chooser, or picks nothing from a menu).
class RecordingResponder : public DialogResponder
{
public:
    DialogAnswer respond(const DialogRequest& request) override;

    void pushAnswer(DialogAnswer answer) { script.push_back(std::move(answer)); }
    void pushButton(int index) { pushAnswer({index, {}, {}}); }
    // A form answered with these values, in this order, and then the button.
    void pushForm(std::vector<DialogFieldEntry> entries, int button = 0);
    // A text prompt or text block answered with this text and then the button.
    void pushText(const juce::String& text, int button = 0);
    // The menu item with this text; an empty text dismisses the menu.
    void pushMenuItem(const juce::String& itemText);
    // Several files chosen; none cancels.
    void pushFiles(const juce::Array<juce::File>& files);

    std::vector<DialogRequest> requests;
    std::deque<DialogAnswer> script;
    std::function<void(const DialogRequest&)> onRequest; // runs before the answer is taken
    // Script answers that did not fit what was shown: an unknown field or item, a
    // disabled item. Such an answer is taken as Cancel or nothing chosen.
    juce::StringArray mistakes;
};

class Dialogs
{
public:
    // Installs a responder (not owned); nullptr restores the real windows.
    static void setResponder(DialogResponder* responder);
    static DialogResponder* getResponder();

    static void showMessage(DialogIcon icon, const juce::String& title, const juce::String& text,
                            const juce::String& buttonText = "OK");

    // True for the first button.
    static bool askOkCancel(DialogIcon icon, const juce::String& title, const juce::String& text,
                            const juce::String& okText = "OK",
                            const juce::String& cancelText = "Cancel");
    static bool askYesNo(DialogIcon icon, const juce::String& title, const juce::String& text,
                         const juce::String& yesText = "Yes", const juce::String& noText = "No");

    // The index of the chosen button; the last button is taken on Escape.
    static int askButtons(DialogIcon icon, const juce::String& title, const juce::String& text,
                          const juce::StringArray& buttons);

    // True when confirmed; value holds the initial text and receives the typed one.
    static bool askText(const juce::String& title, const juce::String& text, juce::String& value);

    // True when a file or folder was chosen.
    static bool chooseFileToOpen(const juce::String& title, const juce::File& start,
                                 const juce::String& patterns, juce::File& result);
    static bool chooseFileToSave(const juce::String& title, const juce::File& proposed,
                                 const juce::String& patterns, juce::File& result);
    static bool chooseFolder(const juce::String& title, const juce::File& start,
                             juce::File& result);
    // True when at least one file was chosen; result then holds them all. The
    // caller remembers the folder, if it wants to.
    static bool chooseFilesToOpen(const juce::String& title, const juce::File& start,
                                  const juce::String& patterns, juce::Array<juce::File>& result);

    // True when confirmed; the fields then hold what was entered and chosen.
    // Cancelled, they stay as they were. over: the component to centre on, if any.
    static bool askForm(const juce::String& title, const juce::String& text, DialogForm& form,
                        juce::Component* over = nullptr);

    // A word-wrapped, multi-line text of the given size with OK and Cancel; true
    // when confirmed, value then holding the text.
    static bool askTextBlock(const juce::String& title, const juce::String& text,
                             juce::String& value, int width, int height,
                             juce::Component* over = nullptr);

    // The chosen item's id, or 0 when the menu was dismissed. Shown under the
    // component, or at the mouse when there is none.
    static int chooseFromMenu(const DialogMenu& menu, juce::Component* under = nullptr);

    // Shows a window that does not wait for an answer; it closes when the
    // returned object goes (which may be null where nothing is shown).
    static std::unique_ptr<DialogNotice> showNotice(DialogIcon icon, const juce::String& title,
                                                    const juce::String& text);

    static DialogAnswer ask(const DialogRequest& request);
};

// The real windows: JUCE's alert windows, menus and file choosers. Lives in a
// separate file so that this header needs no GUI module.
DialogAnswer showNativeDialog(const DialogRequest& request);
std::unique_ptr<DialogNotice> showNativeNotice(const DialogRequest& request);
