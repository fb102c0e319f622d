/*
 * Routes every dialog through a single function, ask. If a responder is registered, the responder
 * answers the request. Otherwise the platform's native dialog does. DialogMenu, DialogField and
 * DialogForm describe what a request offers. RecordingResponder records each request and replays
 * scripted answers, turning entries given as text into item ids and field values the way a user's
 * clicks would. Each helper builds a request, asks, and reads only the answer's parts that matter
 * to it, treating a negative or non-zero button as cancel.
 */
#include "platform/Dialogs.h"

namespace
{
// Not owned. While it is set, no native dialog appears, including for notices.
DialogResponder* currentResponder = nullptr;

// An unscripted answer to any of these choosers is a cancel, -1.
bool isChooser(DialogKind kind)
{
    return kind == DialogKind::openFile || kind == DialogKind::saveFile ||
           kind == DialogKind::chooseFolder || kind == DialogKind::openFiles;
}

// Searches depth-first in menu order and returns the first plain item that matches, including
// disabled ones. Separators, headers and submenu entries themselves never match.
const DialogMenuItem* findItem(const std::vector<DialogMenuItem>& items,
                               const std::function<bool(const DialogMenuItem&)>& matches)
{
    for (auto& item : items)
    {
        if (item.type == DialogMenuItem::Type::item && matches(item))
            return &item;
        if (item.type == DialogMenuItem::Type::subMenu)
            if (auto* found = findItem(item.subItems, matches))
                return found;
    }
    return nullptr;
}

// A menu holding ticked "Loop", disabled "Save" and a submenu "Recent" containing "a" gives the
// lines "* Loop", "(Save)", "Recent >" and "  a".
void describeItems(const std::vector<DialogMenuItem>& items, const juce::String& indent,
                   juce::StringArray& lines)
{
    for (auto& item : items)
    {
        switch (item.type)
        {
        case DialogMenuItem::Type::separator:
            lines.add(indent + "-");
            break;
        case DialogMenuItem::Type::header:
            lines.add(indent + "[" + item.text + "]");
            break;
        case DialogMenuItem::Type::subMenu:
            lines.add(indent + (item.enabled ? item.text : "(" + item.text + ")") + " >");
            describeItems(item.subItems, indent + "  ", lines);
            break;
        case DialogMenuItem::Type::item:
            lines.add(indent + (item.ticked ? "* " : "") +
                      (item.enabled ? item.text : "(" + item.text + ")"));
            break;
        }
    }
}

DialogRequest makeRequest(DialogKind kind, DialogIcon icon, const juce::String& title,
                          const juce::String& text, const juce::StringArray& buttons = {})
{
    DialogRequest r;
    r.kind = kind;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    return r;
}
} // namespace

// Each add returns the menu, so calls chain. The item's type is left at DialogMenuItem's default.
DialogMenu& DialogMenu::addItem(int id, const juce::String& text, bool enabled, bool ticked)
{
    DialogMenuItem item;
    item.text = text;
    item.id = id;
    item.enabled = enabled;
    item.ticked = ticked;
    items.push_back(std::move(item));
    return *this;
}

DialogMenu& DialogMenu::addSeparator()
{
    DialogMenuItem item;
    item.type = DialogMenuItem::Type::separator;
    items.push_back(std::move(item));
    return *this;
}

DialogMenu& DialogMenu::addSectionHeader(const juce::String& text)
{
    DialogMenuItem item;
    item.type = DialogMenuItem::Type::header;
    item.text = text;
    items.push_back(std::move(item));
    return *this;
}

DialogMenu& DialogMenu::addSubMenu(const juce::String& text, const DialogMenu& subMenu,
                                   bool enabled)
{
    DialogMenuItem item;
    item.type = DialogMenuItem::Type::subMenu;
    item.text = text;
    item.enabled = enabled;
    // Copies the submenu's items now, so later changes to subMenu are not seen.
    item.subItems = subMenu.items;
    items.push_back(std::move(item));
    return *this;
}

const DialogMenuItem* DialogMenu::findText(const juce::String& text) const
{
    return findItem(items, [&](const DialogMenuItem& i) { return i.text == text; });
}

const DialogMenuItem* DialogMenu::findId(int id) const
{
    return findItem(items, [&](const DialogMenuItem& i) { return i.id == id; });
}

juce::StringArray DialogMenu::describe() const
{
    juce::StringArray lines;
    describeItems(items, {}, lines);
    return lines;
}

DialogField DialogField::textLine(const juce::String& name, const juce::String& label,
                                  const juce::String& text)
{
    DialogField f;
    f.name = name;
    f.label = label;
    f.text = text;
    return f;
}

DialogField DialogField::textBlockOf(const juce::String& name, const juce::String& text, int width,
                                     int height)
{
    DialogField f;
    f.kind = DialogFieldKind::textBlock;
    f.name = name;
    f.text = text;
    f.width = width;
    f.height = height;
    return f;
}

DialogField DialogField::choiceOf(const juce::String& name, const juce::String& label,
                                  const DialogMenu& menu, int choice, int width)
{
    DialogField f;
    f.kind = DialogFieldKind::choice;
    f.name = name;
    f.label = label;
    f.menu = menu;
    f.choice = choice;
    f.width = width;
    return f;
}

// Choice 0 always reads as no choice, and so does an id that the menu lacks.
juce::String DialogField::choiceText() const
{
    if (auto* item = menu.findId(choice); item != nullptr && choice != 0)
        return item->text;
    return noChoiceText;
}

// Works on a copy, so the field's own menu never gains the separator and action item.
DialogMenu DialogField::shownMenu() const
{
    auto shown = menu;
    if (actionText.isNotEmpty())
        shown.addSeparator().addItem(actionItemId, actionText);
    return shown;
}

DialogField& DialogForm::add(DialogField field)
{
    fields.push_back(std::move(field));
    // The reference is valid only until the next add, since the vector may reallocate.
    return fields.back();
}

// Names are searched before labels, so a field named "Title" wins over another field labelled
// "Title". Empty labels never match.
DialogField* DialogForm::find(const juce::String& nameOrLabel)
{
    for (auto& f : fields)
        if (f.name == nameOrLabel)
            return &f;
    for (auto& f : fields)
        if (f.label.isNotEmpty() && f.label == nameOrLabel)
            return &f;
    return nullptr;
}

const DialogField* DialogForm::find(const juce::String& nameOrLabel) const
{
    return const_cast<DialogForm*>(this)->find(nameOrLabel);
}

juce::String DialogForm::getText(const juce::String& nameOrLabel) const
{
    auto* f = find(nameOrLabel);
    // A missing field reads as empty text, and getChoice gives 0 for it.
    return f != nullptr ? f->text : juce::String();
}

int DialogForm::getChoice(const juce::String& nameOrLabel) const
{
    auto* f = find(nameOrLabel);
    return f != nullptr ? f->choice : 0;
}

namespace
{
// Applies a test's values to a copy of the form as a user would: typing texts,
// picking items, running the action item. Returns what did not fit.
juce::StringArray applyEntries(DialogForm& form, const std::vector<DialogFieldEntry>& entries)
{
    juce::StringArray mistakes;
    for (auto& e : entries)
    {
        auto* f = form.find(e.field);
        if (f == nullptr)
        {
            mistakes.add("No field \"" + e.field + "\"");
            continue;
        }
        // As pasted into the real editors: a one-line field turns line breaks into
        // spaces, a text block keeps plain new lines.
        if (f->kind == DialogFieldKind::text)
        {
            // Each \r and \n becomes a space, so "a\r\nb" becomes "a  b".
            f->text = e.value.replaceCharacters("\r\n", "  ");
            continue;
        }
        if (f->kind == DialogFieldKind::textBlock)
        {
            // "a\r\nb" becomes "a\nb". A lone \r is kept.
            f->text = e.value.replace("\r\n", "\n");
            continue;
        }
        // Picking the action runs its callback and leaves the choice as the callback left it.
        if (f->actionText.isNotEmpty() && e.value == f->actionText)
        {
            if (f->onAction)
                f->onAction(*f);
            continue;
        }
        auto* item = f->menu.findText(e.value);
        // Naming a disabled item counts as a mistake, just as a missing one does.
        if (item == nullptr || !item->enabled)
            mistakes.add("No item \"" + e.value + "\" to choose in \"" + e.field + "\"");
        else
            f->choice = item->id;
    }
    return mistakes;
}
} // namespace

// The entries are applied only when a form request arrives, against that request's form.
void RecordingResponder::pushForm(std::vector<DialogFieldEntry> entries, int button)
{
    DialogAnswer a;
    a.button = button;
    a.entries = std::move(entries);
    pushAnswer(std::move(a));
}

void RecordingResponder::pushText(const juce::String& text, int button)
{
    pushAnswer({button, text, {}});
}

// The item is given by its text and becomes an id when the menu request arrives.
void RecordingResponder::pushMenuItem(const juce::String& itemText)
{
    pushAnswer({0, itemText, {}});
}

void RecordingResponder::pushFiles(const juce::Array<juce::File>& files)
{
    DialogAnswer a;
    // An empty file list is scripted as a cancel.
    a.button = files.isEmpty() ? -1 : 0;
    a.files = files;
    pushAnswer(std::move(a));
}

// Records the request and takes the next scripted answer. With nothing left in the script, a
// chooser is cancelled and any other request gets its initial text back, so askText keeps its
// value.
DialogAnswer RecordingResponder::respond(const DialogRequest& request)
{
    requests.push_back(request);
    if (onRequest)
        onRequest(request);

    DialogAnswer answer;
    if (!script.empty())
    {
        answer = script.front();
        script.pop_front();
    }
    else if (isChooser(request.kind))
        answer.button = -1;
    else
        answer.text = request.initialText;

    if (request.kind == DialogKind::menu)
    {
        // An answer that already carries an item id is used as given. Only a text is looked up.
        if (answer.itemId == 0 && answer.text.isNotEmpty())
        {
            auto* item = request.menu.findText(answer.text);
            if (item == nullptr || !item->enabled)
                mistakes.add("No item \"" + answer.text + "\" to choose in the menu");
            else
                answer.itemId = item->id;
        }
    }
    else if (request.kind == DialogKind::form && answer.form.fields.empty())
    {
        answer.form = request.form;
        auto wrong = applyEntries(answer.form, answer.entries);
        if (!wrong.isEmpty())
        {
            mistakes.addArray(wrong);
            // A mistake presses the last button, which is Cancel for OK and Cancel (2 - 1 = 1).
            // With no buttons it presses 0.
            answer.button = juce::jmax(0, request.buttons.size() - 1);
        }
    }
    return answer;
}

void Dialogs::setResponder(DialogResponder* responder)
{
    currentResponder = responder;
}

DialogResponder* Dialogs::getResponder()
{
    return currentResponder;
}

DialogAnswer Dialogs::ask(const DialogRequest& request)
{
    if (currentResponder != nullptr)
        return currentResponder->respond(request);
    return showNativeDialog(request);
}

std::unique_ptr<DialogNotice> Dialogs::showNotice(DialogIcon icon, const juce::String& title,
                                                  const juce::String& text)
{
    auto r = makeRequest(DialogKind::notice, icon, title, text);
    if (currentResponder != nullptr)
    {
        // Under a responder the notice is only recorded, and callers get no handle to close.
        currentResponder->respond(r);
        return nullptr;
    }
    return showNativeNotice(r);
}

void Dialogs::showMessage(DialogIcon icon, const juce::String& title, const juce::String& text,
                          const juce::String& buttonText)
{
    ask(makeRequest(DialogKind::message, icon, title, text, {buttonText}));
}

bool Dialogs::askOkCancel(DialogIcon icon, const juce::String& title, const juce::String& text,
                          const juce::String& okText, const juce::String& cancelText)
{
    // Only button 0 counts as OK. Cancel, -1 and any other index give false.
    return ask(makeRequest(DialogKind::okCancel, icon, title, text, {okText, cancelText})).button ==
           0;
}

bool Dialogs::askYesNo(DialogIcon icon, const juce::String& title, const juce::String& text,
                       const juce::String& yesText, const juce::String& noText)
{
    return ask(makeRequest(DialogKind::yesNo, icon, title, text, {yesText, noText})).button == 0;
}

int Dialogs::askButtons(DialogIcon icon, const juce::String& title, const juce::String& text,
                        const juce::StringArray& buttons)
{
    return ask(makeRequest(DialogKind::multiButton, icon, title, text, buttons)).button;
}

bool Dialogs::askText(const juce::String& title, const juce::String& text, juce::String& value)
{
    auto r = makeRequest(DialogKind::textInput, DialogIcon::none, title, text, {"OK", "Cancel"});
    r.initialText = value;
    auto answer = ask(r);
    // value is left unchanged unless OK was pressed.
    if (answer.button != 0)
        return false;
    value = answer.text;
    return true;
}

namespace
{
bool choose(DialogKind kind, const juce::String& title, const juce::File& start,
            const juce::String& patterns, juce::File& result)
{
    auto r = makeRequest(kind, DialogIcon::none, title, {});
    r.initialFile = start;
    r.filePatterns = patterns;
    auto answer = Dialogs::ask(r);
    // A default-constructed File counts as no choice, even with button 0.
    if (answer.button < 0 || answer.file == juce::File())
        return false;
    result = answer.file;
    return true;
}
} // namespace

bool Dialogs::chooseFileToOpen(const juce::String& title, const juce::File& start,
                               const juce::String& patterns, juce::File& result)
{
    return choose(DialogKind::openFile, title, start, patterns, result);
}

bool Dialogs::chooseFileToSave(const juce::String& title, const juce::File& proposed,
                               const juce::String& patterns, juce::File& result)
{
    return choose(DialogKind::saveFile, title, proposed, patterns, result);
}

bool Dialogs::chooseFolder(const juce::String& title, const juce::File& start, juce::File& result)
{
    return choose(DialogKind::chooseFolder, title, start, {}, result);
}

bool Dialogs::chooseFilesToOpen(const juce::String& title, const juce::File& start,
                                const juce::String& patterns, juce::Array<juce::File>& result)
{
    auto r = makeRequest(DialogKind::openFiles, DialogIcon::none, title, {});
    r.initialFile = start;
    r.filePatterns = patterns;
    auto answer = ask(r);
    juce::Array<juce::File> chosen;
    // Empty entries are dropped. If none remain, the call returns false and result is untouched.
    for (auto& f : answer.files)
        if (f != juce::File())
            chosen.add(f);
    if (answer.button < 0 || chosen.isEmpty())
        return false;
    result = chosen;
    return true;
}

bool Dialogs::askForm(const juce::String& title, const juce::String& text, DialogForm& form,
                      juce::Component* over)
{
    auto r = makeRequest(DialogKind::form, DialogIcon::none, title, text, {"OK", "Cancel"});
    // The caller's form is copied into the request, so it changes only through the field-by-field
    // copy below.
    r.form = form;
    r.anchor = over;
    auto answer = ask(r);
    if (answer.button != 0)
        return false;

    // Only values for the fields that were asked are taken over; an answer that
    // does not match the form field by field leaves it as it was.
    auto& got = answer.form.fields;
    // A mismatched answer still returns true, because OK was pressed. With 3 fields answered for a
    // form of 2, the form keeps its values.
    if (got.size() != form.fields.size())
        return true;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].name != form.fields[i].name || got[i].kind != form.fields[i].kind)
            return true;
    for (size_t i = 0; i < got.size(); ++i)
    {
        form.fields[i].text = got[i].text;
        form.fields[i].choice = got[i].choice;
        // The menu is taken over along with the text and the choice.
        form.fields[i].menu = got[i].menu;
    }
    return true;
}

bool Dialogs::askTextBlock(const juce::String& title, const juce::String& text, juce::String& value,
                           int width, int height, juce::Component* over)
{
    auto r = makeRequest(DialogKind::textBlock, DialogIcon::none, title, text, {"OK", "Cancel"});
    r.initialText = value;
    // The value goes both as initialText and as a text block field. Only answer.text is read back.
    r.form.add(DialogField::textBlockOf("text", value, width, height));
    r.anchor = over;
    auto answer = ask(r);
    if (answer.button != 0)
        return false;
    value = answer.text;
    return true;
}

int Dialogs::chooseFromMenu(const DialogMenu& menu, juce::Component* under)
{
    auto r = makeRequest(DialogKind::menu, DialogIcon::none, {}, {});
    r.menu = menu;
    r.anchor = under;
    auto answer = ask(r);
    // Only an item that was offered and could be chosen counts.
    auto* item = menu.findId(answer.itemId);
    // Cancelling, or an id that was not offered, disabled, or 0, gives 0.
    return item != nullptr && item->enabled && answer.itemId != 0 ? answer.itemId : 0;
}
