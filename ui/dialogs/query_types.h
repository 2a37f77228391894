#pragma once
// The types the main window's query slots return, registered under the
// names the dialogs ask for: "_historic_image*" and "_meta_collection".
// A dialog reads the document by slot name on its parent window:
//
//   _historic_image* image = nullptr;
//   QMetaObject::invokeMethod(parentWidget(), "getOriginalImage", Qt::DirectConnection,
//                             Q_RETURN_ARG(_historic_image*, image));
//
// The main window declares those slots with the same spelling (with
// `using _meta_collection = vov::image::_meta_collection;`) and calls
// registerQueryTypes() once in its constructor; calling it again is harmless.

#include <QMetaType>

#include "core/document/historic_image.h"
#include "vivirovar/meta_collection.h"

using _meta_collection = vov::image::_meta_collection;

Q_DECLARE_METATYPE(_historic_image*)
Q_DECLARE_METATYPE(_meta_collection)

void registerQueryTypes();
