#pragma once

// Long work on a large rich-text document that can be asked to stop. While a
// StopQuestion lives, the work of its thread asks it between its blocks: the
// decoding (codec.h) and the renderings (plain_text.h, rtf.h, html.h) ask at
// every paragraph and table, and end early once it says yes; so does other
// work on the document that asks stopRequested(). What they give after a yes
// is cut short: whoever put the question in place asks stopped() and drops it.
// The question is asked from the working thread, often: it answers at once
// and never waits.
//
// A question put in place while another lives on the thread adds to it: the
// work stops when either says yes.

#include <functional>

namespace richtext {

class StopQuestion
{
public:
    explicit StopQuestion(std::function<bool()> question);
    ~StopQuestion();
    StopQuestion(const StopQuestion &) = delete;
    StopQuestion &operator=(const StopQuestion &) = delete;

    // Whether the question (or one it adds to) has said yes; it is not asked again.
    bool stopped() const { return m_stopped; }

private:
    friend bool stopRequested();
    bool ask();

    std::function<bool()> m_question;
    StopQuestion *m_outer;
    bool m_stopped = false;
};

// Asks the question of this thread; false when there is none. Once it has said
// yes it says yes.
bool stopRequested();

} // namespace richtext
