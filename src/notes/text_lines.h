#pragma once

#include <QString>

// The text without any CR or LF character.
QString StripCrLf(const QString &text);

// "label", "value" and CR LF as one record line; empty when the value is empty,
// so an absent value leaves no line at all.
QString MakeLabelledLine(const QString &label, const QString &value);
