#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MyTextPropertyComponent;

// The label of a text row: edits on one click, keeps its changes when the focus
// leaves, and hands the finished edit to its row.
class MyTextPropLabel : public juce::Label
{
public:
    MyTextPropLabel(MyTextPropertyComponent& owner, int maxChars, bool multiLine);

    void textWasEdited() override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    MyTextPropertyComponent& owner;
    int maxChars;
    bool multiLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MyTextPropLabel)
};

// A settings row holding text bound to the setting's value.
class MyTextPropertyComponent : public juce::PropertyComponent
{
public:
    MyTextPropertyComponent(const juce::Value& valueToControl, const juce::String& propertyName,
                            int maxNumChars, bool isMultiLine);

    juce::String getText() const;
    void setText(const juce::String& newText);
    void refresh() override;
    void resized() override;
    void textWasEdited();

    MyTextPropLabel& getLabel() { return *label; }

private:
    void createEditor(int maxNumChars, bool isMultiLine);

    juce::Value value;
    std::unique_ptr<MyTextPropLabel> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MyTextPropertyComponent)
};

// A settings row with one toggle button bound to the setting's value; the button
// says the same in both states.
class MyBooleanPropertyComponent : public juce::PropertyComponent,
                                   public juce::SettableTooltipClient,
                                   private juce::Value::Listener
{
public:
    MyBooleanPropertyComponent(const juce::Value& valueToControl, const juce::String& propertyName,
                               const juce::String& buttonText);
    ~MyBooleanPropertyComponent() override;

    bool getState() const;
    void setState(bool newState);
    void refresh() override;
    void resized() override;
    void paint(juce::Graphics&) override;

    juce::ToggleButton& getButton() { return button; }

private:
    void valueChanged(juce::Value&) override;

    juce::Value value;
    juce::ToggleButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MyBooleanPropertyComponent)
};
