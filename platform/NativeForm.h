#pragma once

#include "platform/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The window of a form or text block request: an alert window with the fields in
// their order (one-line texts as the alert's own text editors, text blocks and
// rows of choice buttons as components of ours) and the request's buttons, the
// first on Return and the last on Escape. Built apart from running it, so that
// it can be looked at without a modal loop.
class NativeForm : public juce::AlertWindow
{
public:
    explicit NativeForm(const DialogRequest& request);
    ~NativeForm() override;

    // Runs modally; the index of the button pressed (closing the window counts as
    // the last button) and, through values, the fields as the user left them.
    int run(DialogForm& values);

    // The fields with what is typed and chosen now.
    DialogForm getValues() const;

    // A word-wrapped editor in which Return starts a new line.
    class TextBlock : public juce::Component
    {
    public:
        TextBlock(const juce::String& text, int width, int height);
        void resized() override;

        juce::TextEditor editor;
    };

    // Choice fields side by side: each a centred label over a button that opens
    // the field's menu. The chosen ids are kept in the form's fields.
    class ChoiceRow : public juce::Component
    {
    public:
        ChoiceRow(DialogForm& formToChange, std::vector<size_t> fieldIndexes);
        void resized() override;

        int getNumChoices() const { return (int)indexes.size(); }
        juce::TextButton* getButton(int n) const { return buttons[n]; }
        juce::Label* getLabel(int n) const { return labels[n]; }

        // What a menu result does to the n-th choice of the row: 0 changes nothing,
        // the action item runs the action, an offered item becomes the choice.
        void applyMenuResult(int n, int result);

    private:
        void choose(int n, juce::Component& button);
        void refreshButtons();

        DialogForm& form;
        std::vector<size_t> indexes;
        juce::OwnedArray<juce::Label> labels;
        juce::OwnedArray<juce::TextButton> buttons;
    };

    // The rows of choices, in their order.
    std::vector<ChoiceRow*> getChoiceRows() const;
    // The editor of a text or text block field, by the field's name or label.
    juce::TextEditor* getEditor(const juce::String& nameOrLabel) const;

private:
    DialogForm form;                        // the choices live here while the window is open
    std::vector<juce::TextEditor*> editors; // per field: its editor, or null for choices
    juce::OwnedArray<juce::Component> parts;
    int numButtons = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NativeForm)
};

// The menu of a request as JUCE's pop-up menu.
juce::PopupMenu makePopupMenu(const DialogMenu& menu);
