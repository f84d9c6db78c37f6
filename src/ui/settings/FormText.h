#pragma once

#include <QString>

#include <QLabel>


// The text styles the settings tabs share: captions in a smaller, secondary
// font, headlines in bold, and the red error line with its warning symbol.
namespace FormText {

QLabel* caption(const QString& text, QWidget* parent = nullptr);
QLabel* headline(const QString& text, QWidget* parent = nullptr);
// Hidden until setError shows a text.
QWidget* errorLine(QWidget* parent = nullptr);
void setError(QWidget* errorLine, const QString& text);

} // namespace FormText
