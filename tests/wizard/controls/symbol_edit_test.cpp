// The prompt edit: the grey prompt shows only while the box is empty and
// unfocused, in a font of its own.

#include "wizard/controls/symbol_edit.h"

#include "controls_test_util.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// Whether the painted edit shows its prompt: it looks different without one.
bool PromptPainted(CSymbolEdit &edit)
{
    // Paints once with the prompt and once with an empty one, then restores it; if the prompt was
    // not shown, both images are equal.
    const QImage withPrompt = Painted(edit);
    const QString prompt = edit.PromptText();
    edit.SetPromptText(QString());
    const QImage without = Painted(edit);
    edit.SetPromptText(prompt);
    return withPrompt != without;
}

class SymbolEditTest : public ::testing::Test
{
protected:
    SymbolEditTest()
    {
        // Adding them to the layout puts both edits into the window.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->SetPromptText(QStringLiteral("Search... "));
        ShowActive(window);
        // Focus moves to the other edit, so the tested edit starts empty and unfocused.
        other->setFocus();
    }

    QWidget window;
    CSymbolEdit *edit = new CSymbolEdit;
    QLineEdit *other = new QLineEdit;
};

} // namespace

TEST_F(SymbolEditTest, PromptShowsOnlyWhileEmptyAndUnfocused)
{
    // Focus changes below need an active window, so that is checked first.
    ASSERT_TRUE(window.isActiveWindow());
    EXPECT_TRUE(edit->IsPromptShown());
    EXPECT_TRUE(PromptPainted(*edit));

    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->IsPromptShown());
    EXPECT_FALSE(PromptPainted(*edit));

    // The text is typed while focused; after focus leaves, the non-empty text keeps the prompt
    // hidden.
    edit->setText(QStringLiteral("ab"));
    other->setFocus();
    EXPECT_FALSE(edit->IsPromptShown());
    EXPECT_FALSE(PromptPainted(*edit));

    // Clearing while unfocused brings the prompt back.
    edit->clear();
    EXPECT_TRUE(edit->IsPromptShown());
}

TEST_F(SymbolEditTest, TheEditsFontLeavesThePromptFontAlone)
{
    EXPECT_EQ(edit->PromptFont().family(), QStringLiteral("Verdana"));
    EXPECT_TRUE(edit->PromptFont().italic());
    EXPECT_EQ(edit->PromptFont().pixelSize(), 14);
    // A 20-point edit font must leave the prompt at its own 14 pixels.
    QFont big = edit->font();
    big.setPointSize(20);
    edit->setFont(big);
    EXPECT_EQ(edit->PromptFont().pixelSize(), 14);
    EXPECT_FALSE(edit->PromptFont().bold());
    EXPECT_EQ(edit->PromptColor(), QColor(127, 127, 127));
}
