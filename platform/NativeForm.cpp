/*
 * Builds the window for a form or text block request and reads back what the user did. The fields
 * are laid out in their order: one-line texts become the alert window's own editors, while text
 * blocks and rows of choice buttons are owned in parts and handed to the window as custom
 * components. Typed text is read back through the per-field editors pointer in getValues. Choice
 * rows instead write the chosen ids straight into the window's copy of the form, which run then
 * returns to the caller. makePopupMenu converts a DialogMenu into JUCE's pop-up menu, recursing
 * into sub-menus.
 */
#include "platform/NativeForm.h"

namespace
{
// Sizes used when a field's width or height is 0.
constexpr int defaultBlockWidth = 400;
constexpr int defaultBlockHeight = 150;
constexpr int defaultChoiceWidth = 160;
constexpr int defaultRowHeight = 50;
constexpr int rowGap = 10;
} // namespace

NativeForm::TextBlock::TextBlock(const juce::String& text, int width, int height)
{
    // Multi-line with word wrap; Return starts a new line instead of pressing the window's first
    // button.
    editor.setMultiLine(true, true);
    editor.setReturnKeyStartsNewLine(true);
    editor.setScrollbarsShown(true);
    editor.setText(text, false);
    addAndMakeVisible(editor);
    setSize(width, height);
}

void NativeForm::TextBlock::resized()
{
    editor.setBounds(getLocalBounds());
}

NativeForm::ChoiceRow::ChoiceRow(DialogForm& formToChange, std::vector<size_t> fieldIndexes)
    : form(formToChange), indexes(std::move(fieldIndexes))
{
    // Example: two choices with widths 0 and 200 give 160 + 10 + 200 = 370 wide; with heights 0
    // and 0 the row is 50 high.
    int width = 0, height = 0;
    for (auto i : indexes)
    {
        auto& f = form.fields[i];
        auto* label = labels.add(new juce::Label({}, f.label));
        label->setJustificationType(juce::Justification::centred);
        label->setMinimumHorizontalScale(0.7f);
        addAndMakeVisible(label);

        auto* button = buttons.add(new juce::TextButton());
        // n is the button's position in this row, captured by value; the buttons are owned by the
        // row, so the captured this outlives them.
        int n = buttons.size() - 1;
        button->onClick = [this, n, button] { choose(n, *button); };
        addAndMakeVisible(button);

        width += (width > 0 ? rowGap : 0) + (f.width > 0 ? f.width : defaultChoiceWidth);
        height = juce::jmax(height, f.height > 0 ? f.height : defaultRowHeight);
    }
    // The button texts are set before the row is first shown.
    refreshButtons();
    setSize(width, height);
}

void NativeForm::ChoiceRow::resized()
{
    int x = 0;
    for (size_t n = 0; n < indexes.size(); ++n)
    {
        auto& f = form.fields[indexes[n]];
        int w = f.width > 0 ? f.width : defaultChoiceWidth;
        bool labelled = f.label.isNotEmpty();
        // A labelled field's label takes the top half and its button the rest; an unlabelled
        // field's button fills the whole height.
        int labelH = labelled ? getHeight() / 2 : 0;
        labels[(int)n]->setVisible(labelled);
        labels[(int)n]->setBounds(x, 0, w, labelH);
        buttons[(int)n]->setBounds(x, labelH, w, getHeight() - labelH);
        // Advances by the same width and gap that the constructor summed.
        x += w + rowGap;
    }
}

void NativeForm::ChoiceRow::refreshButtons()
{
    for (size_t n = 0; n < indexes.size(); ++n)
        buttons[(int)n]->setButtonText(form.fields[indexes[n]].choiceText());
}

void NativeForm::ChoiceRow::applyMenuResult(int n, int result)
{
    // An index outside this row is ignored.
    if (n < 0 || n >= getNumChoices())
        return;
    auto& f = form.fields[indexes[(size_t)n]];
    // The action id counts only when the field offers an action item; the action may change the
    // menu, and the choice is kept.
    if (result == DialogField::actionItemId && f.actionText.isNotEmpty())
    {
        if (f.onAction)
            f.onAction(f);
    }
    else if (auto* item = f.menu.findId(result); result != 0 && item != nullptr && item->enabled)
        f.choice = item->id;
    // Refreshed after an action as well, since a changed menu can change the text a choice button
    // shows.
    refreshButtons();
}

void NativeForm::ChoiceRow::choose(int n, juce::Component& button)
{
    auto& f = form.fields[indexes[(size_t)n]];
    // The menu opens under the pressed button and gives the chosen id, or 0.
    applyMenuResult(n, makePopupMenu(f.shownMenu())
                           .showMenu(juce::PopupMenu::Options().withTargetComponent(&button)));
}

// The request's anchor becomes the window's associated component, to centre over; the request's
// icon is not used.
NativeForm::NativeForm(const DialogRequest& request)
    : juce::AlertWindow(request.title, request.text, juce::MessageBoxIconType::NoIcon,
                        request.anchor),
      form(request.form)
{
    // One slot per field; choice fields keep null.
    editors.assign(form.fields.size(), nullptr);
    for (size_t i = 0; i < form.fields.size(); ++i)
    {
        auto& f = form.fields[i];
        switch (f.kind)
        {
        case DialogFieldKind::text:
        {
            // Our own editor names: the fields' names need not be unique to JUCE.
            auto key = "field" + juce::String((int)i);
            // The field's label is shown with the editor.
            addTextEditor(key, f.text, f.label);
            editors[i] = getTextEditor(key);
            break;
        }
        case DialogFieldKind::textBlock:
        {
            auto* block = new TextBlock(f.text, f.width > 0 ? f.width : defaultBlockWidth,
                                        f.height > 0 ? f.height : defaultBlockHeight);
            block->setName(f.label); // the alert window writes it above
            // parts owns the block; the window is given only a pointer to it.
            parts.add(block);
            editors[i] = &block->editor;
            addCustomComponent(block);
            break;
        }
        case DialogFieldKind::choice:
        {
            std::vector<size_t> row{i};
            // Following choices marked besidePrevious join this row, and i moves past them so the
            // outer loop skips them. Example: choices A, B (beside), C (beside), D give rows {A,
            // B, C} and {D}.
            while (i + 1 < form.fields.size() &&
                   form.fields[i + 1].kind == DialogFieldKind::choice &&
                   form.fields[i + 1].besidePrevious)
                row.push_back(++i);
            // The row keeps a reference to form; parts is declared after form, so it is destroyed
            // first.
            auto* choices = parts.add(new ChoiceRow(form, std::move(row)));
            addCustomComponent(choices);
            break;
        }
        }
    }

    numButtons = request.buttons.size();
    for (int i = 0; i < numButtons; ++i)
    {
        auto key = i == 0                ? juce::KeyPress(juce::KeyPress::returnKey)
                   : i == numButtons - 1 ? juce::KeyPress(juce::KeyPress::escapeKey)
                                         : juce::KeyPress();
        // Ids start at 1 for the same reason as in the alert windows: 0 means closed without a
        // button.
        addButton(request.buttons[i], i + 1, key);
    }
}

NativeForm::~NativeForm()
{
    // The alert window keeps plain pointers to its custom components; they go first.
    while (getNumCustomComponents() > 0)
        removeCustomComponent(0);
}

std::vector<NativeForm::ChoiceRow*> NativeForm::getChoiceRows() const
{
    // The dynamic_cast filters text blocks out of parts.
    std::vector<ChoiceRow*> rows;
    for (auto* part : parts)
        if (auto* row = dynamic_cast<ChoiceRow*>(part))
            rows.push_back(row);
    return rows;
}

juce::TextEditor* NativeForm::getEditor(const juce::String& nameOrLabel) const
{
    if (auto* f = form.find(nameOrLabel))
        return editors[(size_t)(f - form.fields.data())];
    return nullptr;
}

DialogForm NativeForm::getValues() const
{
    // The copy already holds the choices; only fields with an editor take their text from it.
    auto values = form;
    for (size_t i = 0; i < values.fields.size(); ++i)
        if (editors[i] != nullptr)
            values.fields[i].text = editors[i]->getText();
    return values;
}

int NativeForm::run(DialogForm& values)
{
    int result = runModalLoop();
    values = getValues();
    // No button pressed maps to the last button; a form with no buttons gives 0.
    return result > 0 ? result - 1 : juce::jmax(0, numButtons - 1);
}

juce::PopupMenu makePopupMenu(const DialogMenu& menu)
{
    juce::PopupMenu m;
    for (auto& item : menu.items)
    {
        switch (item.type)
        {
        case DialogMenuItem::Type::item:
            m.addItem(item.id, item.text, item.enabled, item.ticked);
            break;
        case DialogMenuItem::Type::separator:
            m.addSeparator();
            break;
        case DialogMenuItem::Type::header:
            m.addSectionHeader(item.text);
            break;
        case DialogMenuItem::Type::subMenu:
        {
            // Sub-items are copied into a temporary menu so that the same function can build the
            // sub-menu.
            DialogMenu sub;
            sub.items = item.subItems;
            m.addSubMenu(item.text, makePopupMenu(sub), item.enabled);
            break;
        }
        }
    }
    return m;
}
