#pragma once
// Search codes (pym): the initial of each Chinese character's Mandarin reading, with
// digits and Latin letters kept, so 抛光砖 is found by typing pgz. Works on GBK bytes.

#include <QByteArray>
#include <QString>

namespace syt {

QString PinyinInitials(const QString& text);
// The same on raw GBK bytes (what the routine really walks).
QByteArray PinyinInitialsGbk(const QByteArray& gbk);
// One lower-case letter for a two-byte GB2312 character, or empty.
QString PinyinInitialOf(const QByteArray& twoBytes);
char PinyinInitialOfCode(int code);

}  // namespace syt
