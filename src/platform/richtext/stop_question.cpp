/*
 * Keeps a per-thread chain of StopQuestion objects. Each constructor pushes itself and the
 * destructor restores the outer one, so objects must be destroyed in reverse order of creation.
 */
#include "platform/richtext/stop_question.h"

namespace richtext {

namespace {

thread_local StopQuestion *t_question = nullptr;

} // namespace

StopQuestion::StopQuestion(std::function<bool()> question) : m_question(std::move(question)), m_outer(t_question)
{
    t_question = this;
}

StopQuestion::~StopQuestion()
{
    t_question = m_outer;
}

bool StopQuestion::ask()
{
    if (!m_stopped)
        m_stopped = m_question() || (m_outer && m_outer->ask());
    return m_stopped;
}

bool stopRequested()
{
    return t_question && t_question->ask();
}

} // namespace richtext
