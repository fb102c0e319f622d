/*
 * Supplies the two row types of the General tab, both 25 pixels high. A text row owns a
 * MyTextPropLabel whose text Value refers to the row's Value, so the label shows the setting and,
 * once an edit ends, the label calls its row, which assigns the text to the Value. A boolean row
 * binds its toggle button's state to its Value and listens to that Value, refreshing the button
 * whenever it changes. The Values are copies of the caller's, sharing its source.
 */
#include "app/PreferencesProperties.h"

#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

namespace
{
constexpr int rowHeight = 25;
}

MyTextPropLabel::MyTextPropLabel(MyTextPropertyComponent& o, int chars, bool lines)
    : juce::Label({}, {}), owner(o), maxChars(chars), multiLine(lines)
{
    // Edits start on one click or a double click, and losing focus keeps the typed text instead of
    // discarding it.
    setEditable(true, true, false);
    // The default font size is read once, when the label is made.
    setFont(juce::Font("<Sans-Serif>", (float)defFontSz, juce::Font::plain));
    setColour(juce::Label::backgroundWhenEditingColourId, juce::Colour(darkestColour));
    setColour(juce::Label::textWhenEditingColourId, juce::Colour(textColour));
}

void MyTextPropLabel::textWasEdited()
{
    owner.textWasEdited();
}

juce::TextEditor* MyTextPropLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    // A maxChars of 0 puts no limit on the length.
    editor->setInputRestrictions(maxChars);
    if (multiLine)
    {
        editor->setMultiLine(true, true);
        // Without this, Return would end the edit instead of adding a line.
        editor->setReturnKeyStartsNewLine(true);
    }
    return editor;
}

MyTextPropertyComponent::MyTextPropertyComponent(const juce::Value& valueToControl,
                                                 const juce::String& propertyName, int maxNumChars,
                                                 bool isMultiLine)
    : juce::PropertyComponent(propertyName, rowHeight), value(valueToControl)
{
    createEditor(maxNumChars, isMultiLine);
    // Bound only after the label exists; from here on the label and the setting's Value share one
    // text.
    label->getTextValue().referTo(value);
}

void MyTextPropertyComponent::createEditor(int maxNumChars, bool isMultiLine)
{
    label = std::make_unique<MyTextPropLabel>(*this, maxNumChars, isMultiLine);
    addAndMakeVisible(*label);
}

juce::String MyTextPropertyComponent::getText() const
{
    return label->getText();
}

void MyTextPropertyComponent::setText(const juce::String& newText)
{
    // Sends the change at once, so listeners run before setText returns.
    label->setText(newText, juce::sendNotificationSync);
}

void MyTextPropertyComponent::refresh()
{
    // Without notification, so a refresh never counts as an edit.
    label->setText(value.toString(), juce::dontSendNotification);
}

void MyTextPropertyComponent::resized()
{
    label->setBounds(getLookAndFeel().getPropertyComponentContentPosition(*this));
}

void MyTextPropertyComponent::textWasEdited()
{
    auto text = getText();
    // Only text that differs from the Value is assigned.
    if (value.toString() != text)
        value = text;
}

MyBooleanPropertyComponent::MyBooleanPropertyComponent(const juce::Value& valueToControl,
                                                       const juce::String& propertyName,
                                                       const juce::String& buttonText)
    : juce::PropertyComponent(propertyName, rowHeight), value(valueToControl)
{
    button.setButtonText(buttonText);
    button.setClickingTogglesState(true);
    // The button's state and the Value now share one source, so a click writes the setting
    // directly.
    button.getToggleStateValue().referTo(value);
    addAndMakeVisible(button);
    // Changes made to the Value from elsewhere reach valueChanged, which refreshes the button.
    value.addListener(this);
}

MyBooleanPropertyComponent::~MyBooleanPropertyComponent()
{
    value.removeListener(this);
}

bool MyBooleanPropertyComponent::getState() const
{
    return (bool)value.getValue();
}

void MyBooleanPropertyComponent::setState(bool newState)
{
    button.setToggleState(newState, juce::sendNotification);
}

void MyBooleanPropertyComponent::refresh()
{
    button.setToggleState(getState(), juce::dontSendNotification);
}

void MyBooleanPropertyComponent::resized()
{
    button.setBounds(getLookAndFeel().getPropertyComponentContentPosition(*this));
}

void MyBooleanPropertyComponent::paint(juce::Graphics& g)
{
    juce::PropertyComponent::paint(g);
    g.setColour(juce::Colour(darkerColour));
    // The button area gets a darker fill and a one-pixel outline in the combo box outline colour.
    g.fillRect(button.getBounds());
    g.setColour(findColour(juce::ComboBox::outlineColourId));
    g.drawRect(button.getBounds(), 1);
}

void MyBooleanPropertyComponent::valueChanged(juce::Value&)
{
    refresh();
}
