#pragma once

// What the engine client reads of the main frame: the job settings that travel
// with the engine commands, the title of an engine that is already running, and
// the main frame's window, which every command names as its sender so that the
// engine's replies reach the frame. The main frame implements it; the client
// holds a reference to it and never owns it.

#include <QString>
#include <QtGlobal>

namespace ferry::window {
class WindowEndpoint;
}

class IEngineFrame
{
public:
    virtual ~IEngineFrame() = default;

    // Title of the engine the frame keeps running between source files ("" = none).
    virtual QString GetEngineTitle() const = 0;
    // Outlook profile to log on with; "" makes the engine create its own.
    virtual QString GetExistingProfile() const = 0;
    // 1 TEXT, 2 RTF low quality, 3 RTF best quality.
    virtual int GetSavingMode() const = 0;
    virtual quint8 GetExchange2013() const = 0;
    virtual quint8 GetManualProfile() const = 0;
    // Path of the source NSF file; its file name travels with a new engine's job.
    virtual QString GetSourcePath() const = 0;
    virtual int GetNoDuplicates() const = 0;
    // The window the engine answers; null when the frame has none.
    virtual const ferry::window::WindowEndpoint *GetFrameWindow() const = 0;
};
