#pragma once
// The thread that reads one file's embedded thumbnail for the open-file
// dialog's preview, so that the dialog stays responsive while a large file
// is read. The owner starts one load at a time and takes the result on its
// own thread once finished() arrived:
//
//   loader->load(path);                        // not while a load runs
//   ... finished() ...
//   if (loader->path() == wanted) show(loader->result());   // null: no thumbnail
//
// The thread touches nothing but its own path and result. Destroying the
// loader waits for a running load (a thumbnail read cannot be cancelled).

#include <QImage>
#include <QString>
#include <QThread>

#include <functional>

class cImagePreviewLoader : public QThread {
    Q_OBJECT
public:
    // The reader of a file's thumbnail; a null image when there is none.
    using thumbnailReader = std::function<QImage(const QString& path)>;

    explicit cImagePreviewLoader(QObject* parent);
    ~cImagePreviewLoader() override;

    // Starts reading the thumbnail of path.
    void load(const QString& path);
    // The path of the last load and its thumbnail; read only after that
    // load has finished.
    const QString& path() const { return m_path; }
    const QImage& result() const { return m_result; }

    // The library's reading of the "Thumbnail" tag; any failure gives a null
    // image.
    static QImage readThumbnail(const QString& path);
    // Replaces the reader for every loader (tests hold a load back with it);
    // an empty function restores readThumbnail. Not while a load runs.
    static void setThumbnailReader(thumbnailReader reader);

protected:
    void run() override;

private:
    QString m_path;
    QImage m_result;
};
