#pragma once

#include <QApplication>
#include <QFont>

// The text styles the windows use, as sizes relative to the application
// font, so that a larger desktop font scales every window alike.
enum class FontRole { caption2, caption, subheadline, body, headline, title3, title2, title, largeTitle };

inline QFont fontFor(FontRole role)
{
    QFont font = QApplication::font();
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    auto scaled = [&](qreal factor, bool bold) {
        font.setPointSizeF(base * factor);
        font.setBold(bold);
        return font;
    };
    switch (role) {
    case FontRole::caption2:
        return scaled(0.75, false);
    case FontRole::caption:
        return scaled(0.85, false);
    case FontRole::subheadline:
        return scaled(0.93, false);
    case FontRole::body:
        return scaled(1.0, false);
    case FontRole::headline:
        return scaled(1.0, true);
    case FontRole::title3:
        return scaled(1.2, false);
    case FontRole::title2:
        return scaled(1.4, false);
    case FontRole::title:
        return scaled(1.7, false);
    case FontRole::largeTitle:
        return scaled(2.1, true);
    }
    return font;
}
