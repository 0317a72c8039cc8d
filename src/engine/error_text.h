#pragma once

// The texts of the failures that calls of the Outlook layer raise. Every call of
// an automation object in the engine is guarded: a failure becomes a text (the
// failure's own message, cut to at most 499 characters) and the operation goes
// on or returns its failure result; no failure leaves a command handler.

#include "platform/outlook/errors.h"

#include <QString>

#include <exception>
#include <utility>

// A failure the automation object reported (it refused the call and said why).
QString GetComErrorText(const outlook::DispatchException &exception);
// A failure underneath the call (the file, the disk, the profile store).
QString GetOleExceptionText(const outlook::OleException &exception);
// A failure of the layer itself.
QString GetExceptionText(const outlook::FrameworkException &exception);

// The text of any other failure.
inline const QString kUnknownExceptionText = QStringLiteral("Unknown Exception");

// Runs call. True when it returned; false when it raised, with the failure's text
// in *errorText (when given). The kinds are told apart in the order above.
template <typename Call>
bool Guarded(Call &&call, QString *errorText = nullptr)
{
    QString text;
    try {
        std::forward<Call>(call)();
        return true;
    } catch (const outlook::DispatchException &e) {
        text = GetComErrorText(e);
    } catch (const outlook::OleException &e) {
        text = GetOleExceptionText(e);
    } catch (const outlook::FrameworkException &e) {
        text = GetExceptionText(e);
    } catch (...) {
        text = kUnknownExceptionText;
    }
    if (errorText)
        *errorText = text;
    return false;
}
