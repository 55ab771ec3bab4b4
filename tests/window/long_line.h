#pragma once

#include <QString>

namespace quillthorn {

// One long line of `length` characters: sentences one after another, which
// a text area holds in blocks cut at sentence ends and spaces.
inline QString long_line(qsizetype length) {
    const QString sentence =
        QStringLiteral("Hail, my fellow! How art thou? I know not what thou dost in the old house. ");
    QString text;
    while (text.size() < length) text += sentence;
    text.truncate(length);
    return text;
}

}  // namespace quillthorn
