/*
 * Turns a DialogRequest into a real JUCE window and its outcome into a DialogAnswer. When nobody
 * can answer, no window opens: answerUnattended writes the request to standard error and returns
 * the cautious answer, and showNativeNotice returns null. Button windows get JUCE return codes
 * counted from 1, so that 0 can mean closed without a button, and the results are mapped back to
 * indexes counted from 0. Forms and text blocks run through NativeForm, menus through
 * makePopupMenu.
 */
#include "platform/Dialogs.h"
#include "platform/NativeForm.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// DialogIcon::none breaks out of the switch and ends as NoIcon.
juce::MessageBoxIconType toIconType(DialogIcon icon)
{
    switch (icon)
    {
    case DialogIcon::info:
        return juce::MessageBoxIconType::InfoIcon;
    case DialogIcon::warning:
        return juce::MessageBoxIconType::WarningIcon;
    case DialogIcon::question:
        return juce::MessageBoxIconType::QuestionIcon;
    case DialogIcon::none:
        break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

// Nobody can answer: no display, or a run that asked to be left alone.
bool isUnattended()
{
    // Any non-empty value of the variable counts, whatever it says.
    if (juce::SystemStats::getEnvironmentVariable("VELMORA_UNATTENDED", {}).isNotEmpty())
        return true;
    return juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

// Without a user the cautious answer is taken: the last button (Cancel, No), no
// file, and nothing from a menu.
DialogAnswer answerUnattended(const DialogRequest& r)
{
    DialogAnswer a;
    if (r.kind == DialogKind::menu)
    {
        std::cerr << "[menu] nothing chosen from: "
                  << r.menu.describe().joinIntoString(" | ").replace("\n", " ") << std::endl;
        // A menu answer keeps itemId 0, the same as a dismissed menu.
        return a;
    }
    std::cerr << "[dialog] " << r.title << ": " << r.text.replace("\n", " ") << std::endl;
    // Example: buttons {"Save", "Discard", "Cancel"} give 2; an empty button list gives jmax(0,
    // -1) = 0. File choosers get -1, as if cancelled.
    a.button = r.kind == DialogKind::openFile || r.kind == DialogKind::saveFile ||
                       r.kind == DialogKind::chooseFolder || r.kind == DialogKind::openFiles
                   ? -1
                   : juce::jmax(0, r.buttons.size() - 1);
    return a;
}

int showMenu(const DialogRequest& r)
{
    auto options = juce::PopupMenu::Options();
    // Without an anchor the options name no target component, so JUCE shows the menu at the mouse.
    if (r.anchor != nullptr)
        options = options.withTargetComponent(r.anchor);
    return makePopupMenu(r.menu).showMenu(options);
}

int runButtons(const DialogRequest& r, bool withText, juce::String* text)
{
    juce::AlertWindow w(r.title, r.text, toIconType(r.icon));
    if (withText)
        w.addTextEditor("text", r.initialText);
    for (int i = 0; i < r.buttons.size(); ++i)
    {
        // With a single button i == 0 is tested first, so that button gets Return and not Escape.
        auto key = i == 0                      ? juce::KeyPress(juce::KeyPress::returnKey)
                   : i == r.buttons.size() - 1 ? juce::KeyPress(juce::KeyPress::escapeKey)
                                               : juce::KeyPress();
        // Return codes start at 1 because runModalLoop gives 0 when the window is closed without a
        // button.
        w.addButton(r.buttons[i], i + 1, key);
    }
    int result = w.runModalLoop();
    // The text is read whatever button was pressed; the caller decides from the button whether to
    // use it.
    if (text != nullptr)
        *text = w.getTextEditorContents("text");
    // Closed without a button (window manager): the last button, as Escape.
    return result > 0 ? result - 1 : juce::jmax(0, r.buttons.size() - 1);
}
} // namespace

DialogAnswer showNativeDialog(const DialogRequest& r)
{
    if (isUnattended())
        return answerUnattended(r);

    DialogAnswer a;
    switch (r.kind)
    {
    case DialogKind::message:
        // With no button text given the window still needs one, so "OK" is used; the answer stays
        // button 0.
        juce::AlertWindow::showMessageBox(toIconType(r.icon), r.title, r.text,
                                          r.buttons.isEmpty() ? juce::String("OK") : r.buttons[0]);
        break;
    case DialogKind::okCancel:
    case DialogKind::yesNo:
        // showOkCancelBox gives true for the first button, which becomes index 0.
        a.button = juce::AlertWindow::showOkCancelBox(toIconType(r.icon), r.title, r.text,
                                                      r.buttons[0], r.buttons[1])
                       ? 0
                       : 1;
        break;
    case DialogKind::multiButton:
        a.button = runButtons(r, false, nullptr);
        break;
    case DialogKind::textInput:
        a.button = runButtons(r, true, &a.text);
        break;
    // No window here; the answer stays at its defaults.
    case DialogKind::notice:
        break;
    case DialogKind::form:
    case DialogKind::textBlock:
    {
        NativeForm form(r);
        a.button = form.run(a.form);
        // A text block's single field is copied into text, so that callers read it the same way as
        // a text prompt.
        if (r.kind == DialogKind::textBlock && !a.form.fields.empty())
            a.text = a.form.fields.front().text;
        break;
    }
    case DialogKind::menu:
        a.itemId = showMenu(r);
        break;
    case DialogKind::openFiles:
    {
        juce::FileChooser chooser(r.title, r.initialFile, r.filePatterns);
        bool chosen = chooser.browseForMultipleFilesToOpen();
        // Files are filled in only when the chooser was confirmed; cancelling leaves them empty
        // with button -1.
        a.button = chosen ? 0 : -1;
        if (chosen)
            a.files = chooser.getResults();
        break;
    }
    case DialogKind::openFile:
    case DialogKind::saveFile:
    case DialogKind::chooseFolder:
    {
        juce::FileChooser chooser(r.title, r.initialFile, r.filePatterns);
        bool chosen = r.kind == DialogKind::openFile   ? chooser.browseForFileToOpen()
                      : r.kind == DialogKind::saveFile ? chooser.browseForFileToSave(true)
                                                       : chooser.browseForDirectory();
        a.button = chosen ? 0 : -1;
        if (chosen)
            a.file = chooser.getResult();
        break;
    }
    }
    return a;
}

namespace
{
// A non-modal alert window without buttons; it stays until this object is destroyed, and the
// window member goes with it.
class NativeNotice : public DialogNotice
{
public:
    explicit NativeNotice(const DialogRequest& r) : window(r.title, r.text, toIconType(r.icon))
    {
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        // Centres the window while keeping the size the alert window gave itself.
        window.centreWithSize(window.getWidth(), window.getHeight());
        window.setVisible(true);
        // false: brought to the front without taking keyboard focus.
        window.toFront(false);
    }

private:
    juce::AlertWindow window;
};
} // namespace

std::unique_ptr<DialogNotice> showNativeNotice(const DialogRequest& request)
{
    if (isUnattended())
    {
        std::cerr << "[notice] " << request.title << ": " << request.text << std::endl;
        // Callers must accept a null notice here.
        return nullptr;
    }
    return std::make_unique<NativeNotice>(request);
}
