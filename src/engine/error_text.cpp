#include "engine/error_text.h"

namespace {

// The texts were read into buffers of 500 characters, the terminator included.
constexpr qsizetype kMaxErrorTextLength = 499;

QString cut(const outlook::OutlookError &exception)
{
    return exception.message().left(kMaxErrorTextLength);
}

} // namespace

QString GetComErrorText(const outlook::DispatchException &exception)
{
    return cut(exception);
}

QString GetOleExceptionText(const outlook::OleException &exception)
{
    return cut(exception);
}

QString GetExceptionText(const outlook::FrameworkException &exception)
{
    return cut(exception);
}
