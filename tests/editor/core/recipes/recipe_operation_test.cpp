// A recipe file applied to an image as one operation, and the recipe texts
// of the operation dialogs applied back through it.

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/operations/brightness_contrast_operation.h"
#include "core/facade/doraravovoz.h"
#include "core/recipes/recipe.h"
#include "core/recipes/recipe_operation.h"
#include "core/operations/shadow_highlight_operation.h"
#include "core/operations/sharpness_operation.h"
#include "ui/operations/geometry/free_rotate_operation.h"
#include "ui/operations/color/saturation_operation.h"
#include "ui/operations/color/tint_operation.h"
#include "support/resource_use.h"
#include "ui/operations/tone/veiling_glare_operation.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/transformbase/transform_driver.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using vov::image::_recipe;

// What the main window tells an operation about its image.
class recipeImageOwner : public QObject {
    Q_OBJECT
public:
    // Image size that the slot below reports; tests set it before building a dialog's steps.
    int width = 0;
    int height = 0;
    // Value reported by getImageB0.
    float b0 = 0.f;

public slots:
    QVariantMap getImageWidthHeight() { return {{"width", width}, {"height", height}}; }
    float getImageB0() { return b0; }
};

class RecipeOperation : public testing::Test {
protected:
    // Recipes written without a version take the application's version. Setting it here lets tests
    // expect 2.15.29.4487 on such steps, and TearDown clears it so it does not reach other tests.
    void SetUp() override { QCoreApplication::setApplicationVersion("2.15.29.4487"); }
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    // Writes a recipe of the given lines as <name>.recipe in the temporary directory and returns
    // its path.
    QString write(const QString& name, const QVector<QString>& lines, const QString& version = "2.15.29.4487") {
        const QString path = dir.filePath(name + ".recipe");
        _recipe(name, version, lines).writefile(path);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(RecipeOperation, TheBuiltInFastRecipeIsOneMappingStep) {
    const QString name = "Dynamic Range Mapping Fast";
    const QString path = dir.filePath(name + ".recipe");
    // No version is given, so the step is expected to carry the application version set in SetUp.
    _recipe(name, {name}).writefile(path);
    recipeOperation op;
    op.setParams(nullptr, 640, 480, path);
    EXPECT_EQ(op.get_type(), e_type::OT_RECIPE);
    EXPECT_EQ(op.get_description(), "Recipe - Dynamic Range Mapping Fast");
    EXPECT_EQ(op.getRecipe(), "Recipe (Dynamic Range Mapping Fast)");
    ASSERT_EQ(op.get_operation_list().size(), 1);
    EXPECT_EQ(op.get_operation_list()[0].get_name_driver(), "wand-contrast");
    EXPECT_TRUE(op.get_operation_list()[0].get_parameters().empty());
    EXPECT_EQ(op.get_operation_list()[0].getRecipeVersion(), "2.15.29.4487");

    // get_operations gives an _operation_ui copy that keeps the type, both texts and the steps.
    const _operation_ui copy = op.get_operations();
    EXPECT_EQ(copy.get_type(), e_type::OT_RECIPE);
    EXPECT_EQ(copy.get_description(), op.get_description());
    EXPECT_EQ(copy.getRecipe(), op.getRecipe());
    EXPECT_EQ(copy.get_operation_list(), op.get_operation_list());
}

TEST_F(RecipeOperation, EveryPartOfEveryLineIsAFittedStep) {
    const QString crop = "Crop(100, 50, 700, 550, 800, 600)";
    const QString tint = QString::fromUtf8("Tint(20.000%, 30.000°)");
    const QString resize = "Resize(50, 50, %)";
    recipeOperation op;
    // The second line holds two parts split by "/", so two lines give three steps, all fitted to
    // 400 x 300.
    op.setParams(nullptr, 400, 300, write("three", {crop, tint + "/" + resize}));
    const auto steps = op.get_operation_list();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].get_name_driver(), "crop");
    EXPECT_EQ(steps[0].get_parameters().get_int("crop.right"), 350);
    EXPECT_EQ(steps[1].get_name_driver(), "toning");
    EXPECT_EQ(steps[2].get_name_driver(), "resize");
    // 50 % of 400 gives 200.
    EXPECT_EQ(steps[2].get_parameters().get_int("resize.width"), 200);
    // The recipe text joins every part, across lines, with "/".
    EXPECT_EQ(op.getRecipe(), "Recipe (" + crop + "/" + tint + "/" + resize + ")");
    EXPECT_EQ(op.get_description(), "Recipe - three");
}

TEST_F(RecipeOperation, AnUnusableRecipeLeavesTheOperationAsItWas) {
    recipeOperation op;
    op.setParams(nullptr, 400, 300, write("good", {"Brightness(1EV)"}));
    try {
        // A 1.5.0 recipe throws before anything is applied, so the description, text and steps of
        // "good" stay.
        op.setParams(nullptr, 400, 300, write("old", {"Brightness(1EV)"}, "1.5.0"));
        ADD_FAILURE() << "applied";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unsupported recipe version");
    }
    EXPECT_EQ(op.get_description(), "Recipe - good");
    EXPECT_EQ(op.getRecipe(), "Recipe (Brightness(1EV))");
    EXPECT_EQ(op.get_operation_list().size(), 1);

    // A missing file is no recipe without steps: it is said, by name.
    const QString gone = dir.filePath("gone.recipe");
    try {
        op.setParams(nullptr, 400, 300, gone);
        ADD_FAILURE() << "applied";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString("The recipe '%1' cannot be read.").arg(gone));
    }
    EXPECT_EQ(op.get_description(), "Recipe - good");
    EXPECT_EQ(op.get_operation_list().size(), 1);

    // The batch task's check on 0 x 0 passes where a real run would.
    op.setParams(nullptr, 0, 0,
                 write("sizes", {"Crop(1, 2, 3, 4, 5, 6)/Resize(400, 400, %)/Local Contrast(2, 5%, 2)"}));
    EXPECT_EQ(op.get_operation_list().size(), 3);
}

// A recipe file is read up to its limit: one at the limit, all of it steps,
// is read, translated and fitted at a cost in proportion to its bytes; one
// byte more is refused, naming the file and the limit, and applies nothing.
TEST_F(RecipeOperation, ARecipeFileIsReadUpToItsLimit) {
    const QByteArray line = "Brightness(1EV)/Rotate CW\n";
    QByteArray bytes = "version: 2.12.0\noperations: \n";
    qsizetype lines = 0;
    // Header and lines are added while the whole still fits kMaxRecipeBytes; each line gives two
    // steps.
    for (; bytes.size() + line.size() <= vov::image::kMaxRecipeBytes; ++lines) bytes += line;
    // Pads with newlines to exactly the limit, so the file sits at the limit itself.
    bytes += QByteArray(vov::image::kMaxRecipeBytes - bytes.size(), '\n');
    const QString path = dir.filePath("long.recipe");
    const auto put = [&](const QByteArray& data) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    };
    put(bytes);
    recipeOperation op;
    // Measures CPU time and peak memory of reading, translating and fitting.
    const auto use = vov_test::measure([&] { op.setParams(nullptr, 4000, 3000, path); });
    EXPECT_EQ(op.get_operation_list().size(), 2 * lines);
    EXPECT_LT(use.cpu_seconds, 1.0);
    EXPECT_LT(use.peak_mib, 150.0);
    RecordProperty("cpu ms", int(use.cpu_seconds * 1000));
    RecordProperty("peak KiB", int(use.peak_mib * 1024));

    // One more newline puts the file one byte over the limit, which must be refused.
    put(bytes + '\n');
    try {
        op.setParams(nullptr, 4000, 3000, path);
        ADD_FAILURE() << "applied";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString("The recipe '%1' is larger than 32 KiB, the most a recipe file may hold.").arg(path));
    }
    // The refusal leaves the steps of the file at the limit in place.
    EXPECT_EQ(op.get_operation_list().size(), 2 * lines) << "as it was";
}

// Recipe lines whose values no dialog gives (a radius of 10^14 percent, a
// noise radius of 100 pixels) run as the dialogs' largest do: they neither
// take the program down nor hold it for minutes.
TEST_F(RecipeOperation, CraftedValuesRunAsTheDialogsLargest) {
    const struct {
        const char* line;
        int side;
        const char* step;
        float radius;  // the fitted step's
    } kCases[] = {
        {"Shadow Highlight 2(1, 0.4, 0.6, 100000000000000, 2)", 64, "3shadow-highlight", 7.f},
        {"Noise Elimination Color(100, 8)", 200, "nr-chromatic", 5.f},
        {"Noise Elimination Brightness(100pix, 1)", 200, "nr-brightness", 5.f},
        {"Sharpness 2(2, 100000pix)", 200, "3local-contrast", 5.f},
        {"Local Contrast(2, 100000000000000%, 0)", 200, "local-contrast", 24.f},
        {"Local Contrast 2(2, 100000000000000%, 3)", 200, "3local-contrast", 24.f},
    };
    // One transformation driver runs every fitted step below.
    auto* driver = _doraravovoz::instance()->getTransformDriver();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        recipeOperation op;
        op.setParams(nullptr, c.side, c.side, write("crafted", {c.line}, "2.12.0"));
        const auto steps = op.get_operation_list();
        ASSERT_EQ(steps.size(), 1);
        ASSERT_EQ(steps[0].get_name_driver(), c.step);
        EXPECT_FLOAT_EQ(steps[0].get_parameters().get_float(std::string(c.step) + ".radius"), c.radius);

        // A side x side image whose channels are filled with repeating patterns, so each step
        // works on varied data rather than a flat image.
        vov::image::_internal_image image(new vov::image::_internal_image_meta(c.side, c.side, 0.05f));
        for (int i = 0; i < c.side * c.side; ++i) {
            image.channelb().data()[i] = 0.05f + float(i % 17) * 0.1f;
            image.channele().data()[i] = float(i % 7 - 3) * 0.02f;
            image.channelf().data()[i] = float(i % 5 - 2) * 0.02f;
        }
        const auto use = vov_test::measure([&] {
            // The dummy task controller lets the step run to its end; the time limit is what the
            // case checks.
            driver->run(steps[0].get_name_driver(), image, steps[0].get_parameters(), vov::g_task_controller_dummy);
        });
        EXPECT_LT(use.cpu_seconds, 1.0);
    }
}

// ---- the dialogs' recipes applied back -------------------------------------

// The operations with their values set as their dialogs set them.
struct brightnessOp : brightnessContrastOperation {
    // Sets the values a dialog holds before its steps are built. halo and position stand for the
    // halo check box and the halo setting.
    brightnessOp(QObject* owner, bool halo, int position)
        : brightnessContrastOperation(owner, e_type::OT_BRIGHTNESS_CONTRAST) {
        m_brightness = 0.5;
        m_contrast = 1.2;
        m_local = 1.8;
        m_radius = 2.5;
        m_halo = halo;
        m_haloPosition = position;
    }
};

struct shadowOp : shadowHighlightOperation {
    explicit shadowOp(QObject* owner) : shadowHighlightOperation(owner, e_type::OT_SHADOW_HIGHLIGHT) {
        m_midtone = -2;
        m_highlight = 0.8;
        m_shadow = 1.25;
        m_radius = 5;
    }
};

// A transformation's parameter as it runs: the step's value, else the
// declared default; nullopt for a name the transformation does not declare.
std::map<std::string, double> effective(const _operation_lib& step) {
    _doraravovoz::instance();  // registers the transformations
    const auto schema = vov::transformation::_transform_driver().get_schema();
    const auto node = schema.get_subnodes().find(step.get_name_driver());
    // A step whose driver the schema lacks fails here and gives an empty map, so the caller finds
    // no parameters to compare.
    EXPECT_NE(node, schema.get_subnodes().end()) << step.get_name_driver();
    std::map<std::string, double> values;
    if (node == schema.get_subnodes().end()) return values;
    const auto params = step.get_parameters();
    for (const auto& [name, desc] : node->second->get_params()) {
        const std::string key = step.get_name_driver() + "." + name;
        // A parameter missing from the step takes its declared default text. Each declared name
        // therefore gets a value, whether or not a recipe wrote it.
        const std::wstring text = params.count(key) ? params.at(key) : desc.default_text;
        // Empty text reads as 0; any other text must parse as a number, or stod throws.
        values[name] = text.empty() ? 0 : std::stod(text);
    }
    return values;
}

struct roundTripCase {
    const char* name;
    std::function<_operation_ui(QObject*)> dialog;  // builds the steps for the owner's image
};

// Each case sets its dialog's values, builds the steps with the operation's conversion call and
// wraps the result as an _operation_ui.
const roundTripCase kRoundTrips[] = {
    {"brightness and contrast",
     [](QObject* o) {
         brightnessOp op(o, false, 1);
         op._convert_params();
         return _operation_ui(op);
     }},
    {"with halo reduction",
     [](QObject* o) {
         brightnessOp op(o, true, 3);
         op._convert_params();
         return _operation_ui(op);
     }},
    {"shadows and highlights", [](QObject* o) { shadowOp op(o); op._convert_params(); return _operation_ui(op); }},
    {"veiling glare",
     [](QObject*) {
         veilingGlareOperation op(e_type::OT_VEILING_GLARE);
         op.m_amount = 40;
         // A base point the recipe's two decimals hold exactly.
         op.m_base_ev = -2.f;
         // A quarter of the monitor brightness as the base, against a base of -2 EV.
         op.m_base_brightness = 0.25f * _doraravovoz::instance()->get_monitor_brightness();
         op._convert_params();
         return _operation_ui(op);
     }},
    {"sharpness",
     [](QObject*) {
         sharpnessOperation op;
         op.m_power = 1.5f;
         op.m_radius = 3.25f;
         op._convert_params();
         return _operation_ui(op);
     }},
    {"free rotate",
     [](QObject*) {
         freeRotateOperation op;
         op.m_angle = -12.5f;
         op.convert_params();
         return _operation_ui(op);
     }},
    {"saturation and hue",
     [](QObject*) {
         saturationOperation op;
         op.m_hue = -35;
         // Gains the recipe's three decimals hold exactly.
         op.m_gains = {1.5f, 0.25f, 1.f, 2.125f, 4.75f, 0.5f};
         op._convert_params();
         return _operation_ui(op);
     }},
    {"tint",
     [](QObject*) {
         tintOperation op;
         op.m_saturation = 37;
         op.m_hue = 291;
         op._convert_params();
         return _operation_ui(op);
     }},
};

TEST_F(RecipeOperation, TheDialogsRecipesGiveTheirStepsOnAnotherImage) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        recipeImageOwner owner;
        owner.b0 = 0.5f;
        owner.width = 1600;
        owner.height = 1200;
        // The recipe text is taken from the dialog as built for a 1600 x 1200 image.
        const QString text = c.dialog(&owner).getRecipe();
        const QString path = write("trip", {text});

        // Radii of whole pixels are avoided: the recipe works them out in
        // single precision, the dialogs in double.
        owner.width = 2997;
        owner.height = 1998;
        // The dialog is built again for 2997 x 1998; its steps are what the recipe must give
        // there.
        const _operation_ui expected = c.dialog(&owner);
        recipeOperation op;
        op.setParams(&owner, owner.width, owner.height, path);
        const auto steps = op.get_operation_list();
        const auto want = expected.get_operation_list();
        ASSERT_EQ(steps.size(), want.size()) << text.toStdString();
        for (qsizetype i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(want[i].get_name_driver());
            EXPECT_EQ(steps[i].get_name_driver(), want[i].get_name_driver());
            const auto got = effective(steps[i]);
            for (const auto& [name, value] : effective(want[i])) {
                SCOPED_TRACE(name);
                // Each parameter the transformation declares is compared as a float, with defaults
                // filled in on both sides. A value written by one side and left at its default by
                // the other therefore still matches.
                EXPECT_FLOAT_EQ(static_cast<float>(got.at(name)), static_cast<float>(value));
            }
        }
    }
}

}  // namespace

#include "recipe_operation_test.moc"
