#pragma once

// CSymbolEdit: a single-line edit that shows a grey italic prompt (for example
// "Search... ") while it is empty and does not have the keyboard focus. The search
// boxes of the Domino file selection and the target mailbox dialogs use it.
//
// The edit paints itself as any line edit (text, caret, selection, scrolling); the
// prompt is drawn over the empty box in its own font ("Verdana", 14 pixels, italic)
// and colour (grey 127, 127, 127), which a change of the edit's font leaves alone.

#include <QColor>
#include <QFont>
#include <QLineEdit>

class CSymbolEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CSymbolEdit(QWidget *parent = nullptr);

    // Stores the prompt; redraws the edit when redraw is set.
    void SetPromptText(const QString &text, bool redraw = false);
    QString PromptText() const { return m_strPromptText; }
    QFont PromptFont() const { return m_fontPrompt; }
    QColor PromptColor() const { return m_colorPromptText; }
    // Whether the prompt is drawn now: empty text, no focus, a prompt.
    bool IsPromptShown() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_fontPrompt;
    QString m_strPromptText;
    QColor m_colorPromptText{127, 127, 127};
};
