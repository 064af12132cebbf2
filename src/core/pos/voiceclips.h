#pragma once
// What the till says, as sequences of clip names: amounts are spoken word by word from
// recorded clips (a female and a male set), the time from the clips of the sound folder.
// The player in src/devices plays them; nothing here makes a sound.

#include <QList>
#include <QString>
#include <QStringList>

namespace syt {
class IniFile;
}

namespace syt::pos {

enum class Voice { Female, Male };

// "女" is the female voice; anything else (also "男" and "") the male one.
Voice VoiceOf(const QString& text);

// The clip of a word in a voice: the female clip has the plain name, the male one the
// prefix "m" ("one", "mone"). Names are lower case.
QString PhraseClip(const QString& name, Voice voice);

// The amount rounded to n decimals the way the read-out rounds it: in single precision,
// halves up, as general-format text ("3.5", "13").
QString RoundAmount(int decimals, float amount);

// The clips that speak an amount with n decimals ("one", "qian", "ling", "five", "shi",
// "yuan", "zhen" for 1050). Places above the seventh get no unit word.
QStringList SpokenAmountClips(int decimals, Voice voice, float amount);

// Every word clip a spoken amount or a sale read-out can name, in both voices.
QStringList AllWordClips();

// The read-out after a sale, from config.ini [SALE]: off when the file is missing or
// YUNYIN is false; the voice from YUNYINNAN, then YUNYINNV (which wins); the decimals
// from YUNYINWEISHU ("1" when empty).
struct ReadoutSettings {
    bool on = false;
    Voice voice = Voice::Male;
    QString decimals = QStringLiteral("1");
};
ReadoutSettings ReadReadoutSettings(const IniFile& config);

// The read-out of one sale as groups played with a short pause between them: the received
// phrase, the amount received, the change phrase, the change. It stops where a text is no
// number or the decimals are no integer (what was reached is still spoken). Empty when off.
QList<QStringList> SaleReadout(const ReadoutSettings& settings, const QString& paid, const QString& change);

// The spoken time as file names of the sound folder: "TIMENOW.wav", the part of the day,
// the hour (12-hour form), "POINT.wav", the minutes and "min.wav". Hour 0-23, minute 0-59.
QStringList SpokenTimeClips(int hour, int minute);

// The reminder chime of the sound folder.
QString MessageSoundClip();

// Every file of the sound folder the spoken time and the chime can name.
QStringList AllSoundFolderClips();

}  // namespace syt::pos
