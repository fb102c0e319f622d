/*
 * Builds NativeForm windows from requests recorded through Dialogs, so each window is made from
 * exactly what askForm or askTextBlock would send. The tests check layout, colour, editors and the
 * values each window hands back. A fixture installs the program's look and feel, saves PNG
 * snapshots under the working directory, and checks that no visible child leaves the window or
 * overlaps another. Popup menus built by makePopupMenu are compared item by item and opened
 * against an anchor on the desktop. The last tests run forms modally with the responder removed
 * and the unattended variable unset, while a timer plays the user.
 */
#include "platform/NativeForm.h"
#include "DialogForms.h"
#include "TestSupport.h"
#include "look/ColourScheme.h"
#include "look/GlimraLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

using namespace dialogforms;

namespace
{
// The windows are drawn in the program's look; their pictures are kept beside
// the test binary (dialog-snapshots/) to be looked at.
class NativeFormTest : public ::testing::Test
{
protected:
    // Installed before any window is built so its components take this look. TearDown clears it
    // before the look member is destroyed.
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel(&look); }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    // The request exactly as Dialogs builds it.
    static DialogRequest recordForm(const juce::String& title, const juce::String& text,
                                    DialogForm form)
    {
        // Only the recorded request is wanted here, so askForm's result is ignored.
        ScopedDialogs dialogs;
        Dialogs::askForm(title, text, form);
        return dialogs.requests().at(0);
    }
    static DialogRequest recordTextBlock(const juce::String& title, const juce::String& text,
                                         const juce::String& value, int w, int h)
    {
        ScopedDialogs dialogs;
        // A copy is passed, since askTextBlock writes its answer back through the reference.
        auto v = value;
        Dialogs::askTextBlock(title, text, v, w, h);
        return dialogs.requests().at(0);
    }

    static juce::File saveSnapshot(juce::Component& c, const juce::String& name)
    {
        // At scale 1.0 the image has the window's own pixel size, which the memo test's pixel
        // lookup relies on.
        auto image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
        auto file = juce::File::getCurrentWorkingDirectory()
                        .getChildFile("dialog-snapshots")
                        .getChildFile(name + ".png");
        file.getParentDirectory().createDirectory();
        // FileOutputStream writes at the end of an existing file, so the old picture is deleted
        // first to leave a PNG of this run only.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        return file;
    }

    // Every visible part of the window lies inside it, and no two of its direct
    // parts overlap: nothing clipped, nothing drawn over a field.
    static void expectLaidOutCleanly(juce::Component& window)
    {
        const auto area = window.getLocalBounds();
        std::vector<juce::Rectangle<int>> parts;
        for (auto* c : window.getChildren())
        {
            // Hidden or zero-width children draw nothing, so they are left out of both checks.
            if (!c->isVisible() || c->getWidth() == 0)
                continue;
            EXPECT_TRUE(area.contains(c->getBounds()))
                << c->getName() << " at " << c->getBounds().toString() << " in " << area.toString();
            // The accessible copy of the message spans the whole window on purpose.
            if (dynamic_cast<juce::Label*>(c) == nullptr)
                parts.push_back(c->getBounds());
        }
        // Each pair is compared once (i < j).
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].intersects(parts[j]))
                    << parts[i].toString() << " and " << parts[j].toString();
    }

    // Lives as long as the fixture, covering every window a test builds.
    GlimraLookAndFeel look;
};
} // namespace

TEST_F(NativeFormTest, TheMemoFormShowsItsFieldsInOrderAndHandsBackWhatWasEntered)
{
    // startChunk 2 is "Outro", so its button must read that; endChunk starts at chunkOff, which
    // reads "Off".
    auto request = recordForm(
        {}, "Edit the memo:", memoForm("Verse 1", "First line\nSecond line", 0, 2, chunkOff));
    int chunkEditorOpened = 0;
    // The action is set on the request's field, so the window must carry it over; the counter
    // proves it ran.
    request.form.find("endChunk")->onAction = [&](DialogField& f)
    {
        ++chunkEditorOpened;
        f.menu.addItem(3, "New chunk");
    };
    NativeForm window(request);

    // Name, then the memo text, then the strip, then the buttons.
    auto* name = window.getEditor("Name");
    auto* memo = window.getEditor("Memo");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(memo, nullptr);
    EXPECT_FALSE(name->isMultiLine());
    EXPECT_TRUE(memo->isMultiLine());
    EXPECT_TRUE(memo->getReturnKeyStartsNewLine());
    // The memo editor sits in a parent sized to the field's 500 by 150.
    EXPECT_EQ(memo->getParentComponent()->getWidth(), 500);
    EXPECT_EQ(memo->getParentComponent()->getHeight(), 150);

    auto rows = window.getChoiceRows();
    // All three choices share a single row.
    ASSERT_EQ(rows.size(), 1u);
    auto* row = rows[0];
    EXPECT_EQ(row->getWidth(), 500);
    // The 50 comes from count.height in memoForm.
    EXPECT_EQ(row->getHeight(), 50);
    ASSERT_EQ(row->getNumChoices(), 3);
    // Layout is run directly so the label and button bounds are current when read.
    row->resized();
    const juce::StringArray labels{"Count-In (beats)", "MIDI chunk sent at start",
                                   "MIDI chunk sent at end"};
    const juce::StringArray texts{"Off", "Outro", "Off"};
    // Each choice takes its field width plus a 10-pixel gap: 0, then 0 + 120 + 10 = 130, then 130
    // + 177 + 10 = 317. With 183 for the last, the row ends at exactly 500.
    const int xs[] = {0, 130, 317};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(row->getLabel(i)->getText(), labels[i]);
        EXPECT_EQ(row->getButton(i)->getButtonText(), texts[i]);
        // Each button sits under its own label, 25 pixels lower, half of the 50-pixel row.
        EXPECT_EQ(row->getButton(i)->getBounds(), row->getLabel(i)->getBounds().translated(0, 25));
        EXPECT_EQ(row->getButton(i)->getX(), xs[i]);
    }

    // Top to bottom: the name, then the memo, then the row, then every text button below the row.
    EXPECT_LT(name->getBottom(), memo->getParentComponent()->getY());
    EXPECT_LT(memo->getParentComponent()->getBottom(), row->getY());
    for (auto* c : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(c))
            EXPECT_GT(b->getY(), row->getBottom()) << b->getButtonText();
    expectLaidOutCleanly(window);

    // The window is the program's dark dialog colour.
    auto file = saveSnapshot(window, "memo-form");
    // Read back from the PNG so the check sees what was written.
    auto image = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(image.isValid());
    // A pixel 4 from the left edge at mid-height shows the window background. Alpha is forced to 1
    // so only the colour is compared.
    EXPECT_EQ(image.getPixelAt(4, window.getHeight() / 2).withAlpha(1.0f),
              juce::Colour(darkerColour));
    std::cout << "snapshot: " << file.getFullPathName() << std::endl;

    // Typing and choosing, as the user would, reaches the values.
    name->setText("Chorus");
    memo->setText("Line one\nLine two");
    // Item 4 of the count-in menu is count-in 3, so the button reads "3".
    row->applyMenuResult(0, 4);
    row->applyMenuResult(1, 0);                         // dismissed
    row->applyMenuResult(1, 99);                        // not offered
    row->applyMenuResult(2, DialogField::actionItemId); // the chunk editor
    // Item 3 exists only because the action above added it.
    row->applyMenuResult(2, 3);
    EXPECT_EQ(chunkEditorOpened, 1);
    EXPECT_EQ(row->getButton(0)->getButtonText(), "3");
    EXPECT_EQ(row->getButton(2)->getButtonText(), "New chunk");

    auto values = window.getValues();
    EXPECT_EQ(values.getText("Name"), "Chorus");
    EXPECT_EQ(values.getText("Memo"), "Line one\nLine two");
    EXPECT_EQ(values.getChoice("countIn"), 4);
    // Both the dismissal (0) and the item that was not offered (99) left startChunk on 2.
    EXPECT_EQ(values.getChoice("startChunk"), 2);
    EXPECT_EQ(values.getChoice("endChunk"), 3);
}

TEST_F(NativeFormTest, NameDialogsAndTextBlocksFitTheirWindows)
{
    // An empty label, like the name field in memoForm.
    DialogForm lightshowName;
    lightshowName.add(DialogField::textLine("Name", {}, "Main show (copy)"));

    struct Case
    {
        const char* picture;
        DialogRequest request;
    };
    // Each request comes through recordForm or recordTextBlock, so it matches what Dialogs sends.
    const Case cases[] = {
        {"new-show", recordForm("Enter the new show name:", {}, newShowForm({}, {}))},
        {"copy-show", recordForm("Enter details of the new copied show:", {},
                                 newShowForm("Rock set (copy)", "Summer tour 2026"))},
        {"lightshow-name", recordForm("Enter the name of the lightshow copy:", {}, lightshowName)},
        {"creating-memo",
         recordForm({}, "Creating new memo:", memoForm({}, {}, 0, chunkOff, chunkOff))},
        {"import-lyrics",
         recordTextBlock({}, "Import lyrics:",
                         "This is a quick way to import lyrics for an entire song in one "
                         "go.\n\nPaste your lyrics here (deleting this text first) and include a "
                         "blank line after each verse/chorus/break. Then hit OK, and position & "
                         "size the memos on the timeline!",
                         400, 300)},
        {"lightshow-description",
         recordTextBlock("Edit lightshow description:", {}, "Opening act, dark stage.", 400, 150)},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.picture);
        NativeForm window(c.request);
        expectLaidOutCleanly(window);

        for (auto& f : c.request.form.fields)
        {
            // Choice fields have no editor to look up.
            if (f.kind == DialogFieldKind::choice)
                continue;
            auto* editor = window.getEditor(f.name);
            ASSERT_NE(editor, nullptr) << f.name;
            EXPECT_EQ(editor->getText(), f.text);
            // Every editor is at least 20 pixels high.
            EXPECT_GE(editor->getHeight(), 20);
            if (f.kind == DialogFieldKind::textBlock)
                EXPECT_EQ(editor->getBounds().getHeight(), f.height);
        }
        juce::StringArray buttonTexts;
        for (auto* child : window.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*>(child))
                buttonTexts.add(b->getButtonText());
        // Only OK and Cancel, in that order, among the window's direct children.
        EXPECT_EQ(buttonTexts, juce::StringArray({"OK", "Cancel"}));

        auto values = window.getValues();
        // Nothing was typed, so the values must equal the request's texts field by field, in the
        // same order.
        for (size_t i = 0; i < values.fields.size(); ++i)
            EXPECT_EQ(values.fields[i].text, c.request.form.fields[i].text);

        std::cout << "snapshot: " << saveSnapshot(window, c.picture).getFullPathName() << std::endl;
    }
}

TEST_F(NativeFormTest, APopUpMenuHasTheRequestsEntries)
{
    DialogMenu colours;
    colours.addItem(20, "Red").addItem(21, "Blue", true, true);
    DialogMenu menu;
    menu.addSectionHeader("Library")
        .addItem(1, "Rename")
        .addItem(2, "Delete", false)
        .addSeparator()
        .addSubMenu("Colours", colours);

    auto popup = makePopupMenu(menu);
    juce::StringArray seen;
    // The iterator's second argument also walks submenus, so "Red" and "Blue" follow "Colours >".
    for (juce::PopupMenu::MenuItemIterator it(popup, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSeparator)
            seen.add("-");
        else if (item.isSectionHeader)
            seen.add("[" + item.text + "]");
        else if (item.subMenu != nullptr)
            seen.add(item.text + " >");
        else
            seen.add(juce::String(item.itemID) + " " + (item.isTicked ? "* " : "") +
                     (item.isEnabled ? item.text : "(" + item.text + ")"));
    }
    EXPECT_EQ(seen, juce::StringArray({"[Library]", "1 Rename", "2 (Delete)", "-", "Colours >",
                                       "20 Red", "21 * Blue"}));
}

TEST_F(NativeFormTest, APopUpMenuOpensUnderItsComponentInTheProgramsLook)
{
    juce::Component anchor;
    anchor.setBounds(100, 100, 160, 28);
    // The anchor is put on the desktop so it has screen bounds for the menu to open against.
    anchor.addToDesktop(0);
    anchor.setVisible(true);

    // Choice 2 ticks "Outro".
    auto menu = chunkMenu({{1, "Intro hits"}, {2, "Outro"}}, 2);
    DialogField f;
    f.menu = menu;
    f.actionText = "Edit MIDI chunks...";
    // shownMenu adds the separator and the action item to the header, "Off" and the two chunks.
    makePopupMenu(f.shownMenu())
        .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&anchor));

    juce::Component* window = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    // The popup's window is found among desktop components by the name "menu".
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent(i)->getName() == "menu")
            window = desktop.getComponent(i);
    ASSERT_NE(window, nullptr);
    // The -1 lets the menu's top sit on the anchor's last pixel row.
    EXPECT_GE(window->getScreenY(), anchor.getScreenBounds().getBottom() - 1);
    EXPECT_GE(window->getHeight(), 6 * 17); // header, five items and a separator
    std::cout << "snapshot: " << saveSnapshot(*window, "chunk-menu").getFullPathName() << std::endl;

    juce::PopupMenu::dismissAllActiveMenus();
    // Runs the message loop for 50 ms so the dismissal is processed before the anchor goes out of
    // scope.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

namespace
{
// Plays the user of the next modal form: types, then presses a button.
class FormUser : public juce::Timer
{
public:
    FormUser(juce::String nameToType, juce::String buttonToPress)
        : name(std::move(nameToType)), button(std::move(buttonToPress))
    {
        // Polls every 50 ms from construction, so it is already running when the modal loop
        // starts.
        startTimer(50);
    }

    void timerCallback() override
    {
        // Index 0 is the topmost modal component, which is the form askForm is running.
        auto* form = dynamic_cast<NativeForm*>(
            juce::ModalComponentManager::getInstance()->getModalComponent(0));
        if (form == nullptr)
        {
            if (++waited > 100) // five seconds without a form: give up
                stopTimer();
            return;
        }
        // Stopped before acting, so a later tick cannot press a second button.
        stopTimer();
        shown = form->isVisible();
        if (auto* editor = form->getEditor("Name"))
            editor->setText(name);
        // The button is found by its text; pressing it ends the modal loop inside askForm.
        form->triggerButtonClick(button);
    }

    juce::String name, button;
    int waited = 0;
    // Whether the form was visible when found; the tests require true.
    bool shown = false;
};

// The real windows, whatever the environment asks for.
struct AttendedScope
{
    AttendedScope() : previous(Dialogs::getResponder())
    {
        // Saved only when present, so the destructor puts back exactly what was there.
        if (auto* v = std::getenv("VELMORA_UNATTENDED"))
            saved = v, wasSet = true;
        unsetenv("VELMORA_UNATTENDED");
        // With no responder and the variable unset, askForm shows the real modal form that the
        // timers look for.
        Dialogs::setResponder(nullptr);
    }
    ~AttendedScope()
    {
        Dialogs::setResponder(previous);
        // A variable that was unset before stays unset.
        if (wasSet)
            setenv("VELMORA_UNATTENDED", saved.toRawUTF8(), 1);
    }
    DialogResponder* previous;
    juce::String saved;
    bool wasSet = false;
};
} // namespace

TEST_F(NativeFormTest, TheFormRunsModallyAndOnlyOkHandsBackTheValues)
{
    AttendedScope attended;
    auto form = newShowForm("Rock set", "Summer");

    {
        // Built before askForm so its timer is already running when the modal loop starts.
        FormUser user("Jazz night", "Cancel");
        EXPECT_FALSE(Dialogs::askForm("Edit show name:", {}, form));
        EXPECT_TRUE(user.shown);
    }
    // Cancel leaves the form as built, though "Jazz night" was typed.
    EXPECT_EQ(form.getText("Name"), "Rock set");

    {
        FormUser user("Jazz night", "OK");
        EXPECT_TRUE(Dialogs::askForm("Edit show name:", {}, form));
        EXPECT_TRUE(user.shown);
    }
    EXPECT_EQ(form.getText("Name"), "Jazz night");
    // Folder keeps its value, since only Name was typed.
    EXPECT_EQ(form.getText("Folder"), "Summer");
}

namespace
{
// Opens the first choice's menu inside the modal form, moves down it by a number of
// items and takes that one (none: dismisses the menu), then presses OK.
class ChoiceUser : public juce::Timer
{
public:
    explicit ChoiceUser(int itemsDown) : steps(itemsDown) { startTimer(50); }

    void timerCallback() override
    {
        if (++ticks > 100) // five seconds: give up
        {
            stopTimer();
            return;
        }
        if (form == nullptr)
        {
            // The first tick that finds the form clicks the first choice's button. The menu
            // appears on a later tick.
            form = dynamic_cast<NativeForm*>(
                juce::ModalComponentManager::getInstance()->getModalComponent(0));
            if (form != nullptr)
                form->getChoiceRows().at(0)->getButton(0)->triggerClick();
            return;
        }
        if (!menuSeen)
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent(i); c->getName() == "menu" && c->isVisible())
                {
                    menuSeen = true;
                    for (int n = 0; n < steps; ++n)
                        c->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
                    if (steps > 0)
                        c->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                    else
                        juce::PopupMenu::dismissAllActiveMenus();
                }
            return;
        }
        // The tick after the menu is handled presses OK, after any pick has been applied.
        stopTimer();
        form->triggerButtonClick("OK");
    }

    NativeForm* form = nullptr;
    int steps;
    bool menuSeen = false;
    int ticks = 0;
};
} // namespace

TEST_F(NativeFormTest, AChoiceMenuOpensInsideTheModalFormAndOnlyAPickChangesTheChoice)
{
    AttendedScope attended;
    // Down from the top: "Off", then (past the separator) "1" to "5".
    for (auto [itemsDown, expected] : {std::pair{0, 4}, std::pair{6, 6}})
    {
        SCOPED_TRACE(itemsDown);
        auto form = memoForm("Verse 1", {}, 3, chunkOff, chunkOff);
        ChoiceUser user(itemsDown);
        EXPECT_TRUE(Dialogs::askForm({}, "Edit the memo:", form));
        // Proves the menu really opened inside the modal form before OK was pressed.
        EXPECT_TRUE(user.menuSeen);
        EXPECT_EQ(form.getChoice("countIn"), expected);
        EXPECT_EQ(form.getText("Name"), "Verse 1");
    }
}
