#pragma once
// How the drop targets of the main window report the files dropped on them.

#include <QList>
#include <QUrl>

#include <cstdint>

class IFilesDragDropEvent {
public:
    virtual ~IFilesDragDropEvent() = default;
    virtual void onFilesDropped(std::uint32_t sourceId, const QList<QUrl>& urls) = 0;
};
