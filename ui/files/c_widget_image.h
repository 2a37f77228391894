#pragma once
// The thumbnail of the open-file dialog's preview. setImageFile() starts
// reading the file's embedded thumbnail on the widget's loader thread and
// the widget paints nothing until it has arrived; a thumbnail smaller than
// the widget is stretched to the widget but painted only inside its own
// size, from the top-left corner.
//
// Files set while a load runs wait for it: when it ends, a result for a file
// that is no longer the current one is dropped and the current file's load
// starts, so only the current file's thumbnail is ever shown.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class cImagePreviewLoader;

class cWidgetImage : public QWidget {
    Q_OBJECT
public:
    explicit cWidgetImage(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    // Waits for a running load.
    ~cWidgetImage() override;

    void setImageFile(const QString& name);
    const QString& getFileName() const { return m_file; }
    // The current file's thumbnail; null while loading or when it has none.
    const QPixmap* getPixmap() const { return m_pixmap.get(); }
    void setPixmap(const QPixmap& pixmap);
    cImagePreviewLoader* loader() const { return m_loader; }

signals:
    // The current file's load has ended (with or without a thumbnail).
    void thumbnailLoaded(const QString& name);

public slots:
    void loadFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintPixmap();
    void applyMask();

    std::unique_ptr<QPixmap> m_pixmap;
    QString m_file;
    cImagePreviewLoader* m_loader;  // a child of the widget
    bool m_loading = false;         // a load started and its end not yet handled
};
