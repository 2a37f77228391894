#pragma once
// Fits one translated recipe step to the image it is applied to and to the
// conventions of the version that wrote the recipe. Recipe values are what
// the dialogs showed (pixels of the recorded image, percent of the shorter
// side, chroma and hue in percent and degrees, glare in EV and percent); the
// rules turn them into what the transformations take:
//
//   crop                         scaled from the recorded size to the target
//   resize                       percent to pixels, at most three times the target
//   toning                       chroma and hue to e and f (2.11 and 2.12 conventions)
//   color-correction             chroma and hue to e and f, before and after exchanged
//   wb-bradford, wb-locus        chroma and hue to e and f
//   bleaching-absolute           EV and amount to a white level
//   contrast                     the pivot the dialog sets, unless given
//   local-contrast, and          radius percent to pixels, halo mask parameters
//   3local-contrast with a halo slider
//   3local-contrast without one  (sharpness) the pixel radius held to its dialog's
//   nr-brightness, nr-chromatic  the pixel radius held to the dialog's
//   shadow-highlight (2.11.0 on) see core/recipes/shadow_highlight_operation_recipe.h
//
// A radius in percent is held to the dialogs' range before it becomes
// pixels (core/operations/halo_reduction.h), and a pixel radius to its dialog's: a
// recipe from elsewhere cannot make a step work for hours. A resize stays
// within three times the target; a crop outside the image is refused by its
// transformation.
//
//   _recipe_item().convert(window, step, 4000, 3000);
//
// Names match regardless of case; other steps pass unchanged. A key a rule
// needs that is missing or does not parse fails with the parameter set's
// error. A target of 0 x 0 (the batch task's check) never divides by zero;
// its values mean nothing.

#include <string>

#include <QObject>
#include <QString>

#include "core/records/operation_lib.h"

class _recipe_item {
public:
    _recipe_item();
    virtual ~_recipe_item();

    void convert(QObject* parent, _operation_lib& step, int width, int height) const;

    static void convertCrop(_operation_lib& step, int width, int height);
    static void convertResize(_operation_lib& step, int width, int height);
    static void convertToning(_operation_lib& step);
    static void convertToning_2_11(_operation_lib& step);
    static void convertToning_2_12(_operation_lib& step);
    static void convertColorTuning(_operation_lib& step);
    static void convertWhiteBalance(_operation_lib& step);
    static void convertVeilingGlare(_operation_lib& step);
    static void convertContrast(_operation_lib& step);
    static void convertLocalContrast(_operation_lib& step, int width, int height);
    static void convertShadowHighlight(_operation_lib& step, int width, int height, QObject* parent);

    // "a.b" as narrow text.
    static std::string getStr(const QString& a, const QString& b);
};
