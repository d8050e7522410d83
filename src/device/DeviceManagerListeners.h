#pragma once
// The device manager's listener interfaces. The manager holds plain pointers: a registration never
// keeps a window alive, and every listener removes itself before it is destroyed.

class IDeviceManagerListener {
public:
    virtual ~IDeviceManagerListener() = default;
    // One or more device values changed.
    virtual void deviceInfoChanged() = 0;
    // A summary reply has been processed.
    virtual void deviceSummaryReceived() = 0;
};

class IDeviceManagerConnectionListener {
public:
    virtual ~IDeviceManagerConnectionListener() = default;
    virtual void deviceConnected(bool queryingDisabled) = 0;
    virtual void deviceConnectedWithError() = 0;
    virtual void deviceRemoved() = 0;
};

class IDeviceBrickedDeviceConnectedListener {
public:
    virtual ~IDeviceBrickedDeviceConnectedListener() = default;
    // The microphone on that port sent its call for help: it needs a firmware update to work.
    virtual void brickedDeviceConnected(int portNumber) = 0;
};

class IDeviceManagerDeviceAsyncOperationListener {
public:
    virtual ~IDeviceManagerDeviceAsyncOperationListener() = default;
    // tag is one of the command tags (tagSetName ... tagRestoreDefaults).
    virtual void asyncOperationCompleted(int tag, bool success) = 0;
};
