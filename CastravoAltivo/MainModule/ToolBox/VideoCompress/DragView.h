#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class DragView;
class QMimeData;

// Hears the paths dropped on a drag view, on the GUI thread.
class DragViewDelegate {
public:
    virtual ~DragViewDelegate() = default;
    virtual void dragViewDidDragEnd(DragView* /*view*/, const QStringList& /*files*/) {}
};

// The private drag type of our own outline lists: their rows' file paths, one per line (UTF-8).
inline const QString kMyCustomOutlineViewPboardType = QStringLiteral("MyCustomOutlineViewPboardType");

// A transparent drop target for files from the file manager ("text/uri-list") and from our
// outline lists. A drag is offered a copy as soon as one path is an existing folder while folders
// are allowed, or is not a folder and has a lower-cased extension on the list (a path that does not
// exist counts as a file); a drop hands every path, unfiltered, to the delegate. GUI thread.
class DragView : public QWidget {
    Q_OBJECT
public:
    explicit DragView(QWidget* parent = nullptr);

    // Appends extensions (lower case, no dot; calls add up).
    void setSupportFileType(const QStringList& extensions);
    QStringList supportFileTypes() const { return m_types; }
    void setSupportFolder(bool support) { m_supportFolder = support; }
    bool supportFolder() const { return m_supportFolder; }
    DragViewDelegate* delegate() const { return m_delegate; }
    // Not owned; the delegate outlives the view or clears itself first.
    void setDelegate(DragViewDelegate* delegate) { m_delegate = delegate; }

    bool shouldAcceptPaths(const QStringList& paths) const;
    // The local paths a drag carries: its file URLs, else our outline lists' paths.
    static QStringList droppedPaths(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStringList m_types;
    bool m_supportFolder = false;
    DragViewDelegate* m_delegate = nullptr;
};
