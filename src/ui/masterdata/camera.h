#pragma once
// The camera of the goods photo: a live preview and the current frame, over Qt Multimedia.
// The editor asks it for a device by index (0 = the first camera), the current frame of a
// shot, and the list of the device's formats and of the devices for its own choosers.
// Tests install their own camera with SetCameraFactory; without a camera, open() fails and
// a shot has no frame.

#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace syt::ui {

class Camera : public QObject {
    Q_OBJECT
public:
    Camera() = default;

    // Opens device index (0 = the first) and switches the preview on; false when there is
    // no such device or it cannot be opened.
    virtual bool open(int device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The device last asked for (-1 before the first open).
    virtual int device() const = 0;
    // The current frame; null when there is none.
    virtual QImage frame() const = 0;
    // Names of the cameras present.
    virtual QStringList devices() const = 0;
    // The video formats of the device ("640x480 30帧/秒 YUYV") and the one in use (-1: the default).
    virtual QStringList formats() const = 0;
    virtual int format() const = 0;
    virtual void setFormat(int index) = 0;

Q_SIGNALS:
    // Every new preview frame.
    void frameChanged(const QImage& frame);
};

// A new camera: the installed factory's, else the Qt Multimedia one.
std::unique_ptr<Camera> CreateCamera();

using CameraFactory = std::function<std::unique_ptr<Camera>()>;
// Tests: returns the previous factory; an empty one restores the real camera.
CameraFactory SetCameraFactory(CameraFactory factory);

}  // namespace syt::ui
