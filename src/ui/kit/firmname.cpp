/*
 * A process-wide FirmNameNotice relays each saved() emission to every callback registered through
 * FollowFirmName, each one tied to its receiver's lifetime.
 */
#include "ui/kit/firmname.h"

namespace syt::ui {

FirmNameNotice& FirmNameNotice::instance()
{
    static FirmNameNotice notice;
    return notice;
}

void AnnounceFirmNameSaved()
{
    Q_EMIT FirmNameNotice::instance().saved();
}

void FollowFirmName(QObject* receiver, std::function<void()> show)
{
    QObject::connect(&FirmNameNotice::instance(), &FirmNameNotice::saved, receiver, std::move(show));
}

}  // namespace syt::ui
