<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
    <context>
        <name>MainWindow</name>
        <message>
            <source>None</source>
            <translation>Нет</translation>
        </message>
        <message>
            <source>Crop</source>
            <translation>Кадрирование</translation>
        </message>
        <message>
            <source>Rotate CW</source>
            <translation>Поворот по часовой</translation>
        </message>
        <message>
            <source>Rotate CCW</source>
            <translation>Поворот против часовой</translation>
        </message>
        <message>
            <source>Resize</source>
            <translation>Изменение размера</translation>
        </message>
        <message>
            <source>Fast Resize</source>
            <translation>Быстрое изменение размера</translation>
        </message>
        <message>
            <source>Brightness/Contrast</source>
            <translation>Яркость/контраст</translation>
        </message>
        <message>
            <source>Tint</source>
            <translation>Оттенок</translation>
        </message>
        <message>
            <source>Noise Elimination</source>
            <translation>Подавление шума</translation>
        </message>
        <message>
            <source>Shadow</source>
            <translation>Тени</translation>
        </message>
        <message>
            <source>Highlight</source>
            <translation>Света</translation>
        </message>
        <message>
            <source>Sharpness</source>
            <translation>Резкость</translation>
        </message>
        <message>
            <source>Local Contrast</source>
            <translation>Локальный контраст</translation>
        </message>
        <message>
            <source>Auto-enchancement</source>
            <translation>Автоулучшение</translation>
        </message>
        <message>
            <source>Dynamic Range Fit</source>
            <translation>Вписать динамический диапазон</translation>
        </message>
        <message>
            <source>Unsharp Mask</source>
            <translation>Нерезкая маска</translation>
        </message>
        <message>
            <source>Free Rotate</source>
            <translation>Произвольный поворот</translation>
        </message>
        <message>
            <source>Recipe</source>
            <translation>Рецепт</translation>
        </message>
        <message>
            <source>Shadow/Highlight</source>
            <translation>Тени/света</translation>
        </message>
        <message>
            <source>Veiling Glare</source>
            <translation>Вуалирующая засветка</translation>
        </message>
        <message>
            <source>Merge to HDR</source>
            <translation>Слияние в HDR</translation>
        </message>
        <message>
            <source>White Balance</source>
            <translation>Баланс белого</translation>
        </message>
        <message>
            <source>White Balance Manual</source>
            <translation>Баланс белого вручную</translation>
        </message>
        <message>
            <source>Color Tuning</source>
            <translation>Настройка цвета</translation>
        </message>
        <message>
            <source>Dynamic Range Mapping Fast</source>
            <translation>Сжатие динамического диапазона (быстро)</translation>
        </message>
        <message>
            <source>Dynamic Range Mapping Optimal</source>
            <translation>Сжатие динамического диапазона (оптимально)</translation>
        </message>
        <message>
            <source>Dynamic Range Mapping Quality</source>
            <translation>Сжатие динамического диапазона (качество)</translation>
        </message>
        <message>
            <source>Saturation</source>
            <translation>Насыщенность</translation>
        </message>
        <message>
            <source>Whiteness</source>
            <translation>Белизна</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>images</source>
            <translation>изображения</translation>
        </message>
        <message>
            <source>All supported images</source>
            <translation>Все поддерживаемые изображения</translation>
        </message>
        <message>
            <source>All files</source>
            <translation>Все файлы</translation>
        </message>
        <message>
            <source>Open ICC profile</source>
            <translation>Открыть ICC-профиль</translation>
        </message>
        <message>
            <source>ICC profiles (*.icc *.icm);;All Files (*.*)</source>
            <translation>ICC-профили (*.icc *.icm);;Все файлы (*.*)</translation>
        </message>
        <message>
            <source>Open File</source>
            <translation>Открыть файл</translation>
        </message>
    </context>
    <context>
        <name>StartUpDlg</name>
        <message>
            <source>Welcome to REV Arozezor</source>
            <translation>Добро пожаловать в REV Arozezor</translation>
        </message>
        <message>
            <source>What would you like to do?</source>
            <translation>Что вы хотите сделать?</translation>
        </message>
        <message>
            <source>Create/merge a new
HDR image</source>
            <translation>Создать/слить новое
HDR-изображение</translation>
        </message>
        <message>
            <source>Open an existing
 image</source>
            <translation>Открыть существующее
 изображение</translation>
        </message>
        <message>
            <source>Batch processing</source>
            <translation>Пакетная обработка</translation>
        </message>
        <message>
            <source>Do not show this dialog at startup</source>
            <translation>Не показывать это окно при запуске</translation>
        </message>
    </context>
    <context>
        <name>UStatusBar</name>
        <message>
            <source>Choose Color Profile</source>
            <translation>Выбрать цветовой профиль</translation>
        </message>
        <message>
            <source>EV:</source>
            <translation>EV:</translation>
        </message>
        <message>
            <source>Select Bright Point</source>
            <translation>Выбрать яркую точку</translation>
        </message>
        <message>
            <source>Reset Display Brightness</source>
            <translation>Сбросить яркость отображения</translation>
        </message>
        <message>
            <source>Display Brightness Down</source>
            <translation>Уменьшить яркость отображения</translation>
        </message>
        <message>
            <source>Display Brightness Up/Down</source>
            <translation>Яркость отображения</translation>
        </message>
        <message>
            <source>Display Brightness Up</source>
            <translation>Увеличить яркость отображения</translation>
        </message>
        <message>
            <source>Actual Pixels</source>
            <translation>Реальный размер</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>Уменьшить</translation>
        </message>
        <message>
            <source>Zoom In</source>
            <translation>Увеличить</translation>
        </message>
        <message>
            <source>Zoom To Fit</source>
            <translation>По размеру окна</translation>
        </message>
        <message>
            <source>100%</source>
            <translation>100%</translation>
        </message>
        <message>
            <source>%1 x %2 (%3 Mpx)</source>
            <translation>%1 x %2 (%3 Мпикс)</translation>
        </message>
        <message>
            <source>Can't use this ICC profile</source>
            <translation>Невозможно использовать этот ICC-профиль</translation>
        </message>
    </context>
    <context>
        <name>_progress_reporter_dialog</name>
        <message>
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
        <message>
            <source>Not connected SLOT</source>
            <translation>Слот не подключён</translation>
        </message>
        <message>
            <source>Not connected</source>
            <translation>Не подключено</translation>
        </message>
    </context>
    <context>
        <name>cPopupMenu</name>
        <message>
            <source>Show Status Bar</source>
            <translation>Строка состояния</translation>
        </message>
        <message>
            <source>Show or hide the status bar</source>
            <translation>Показать или скрыть строку состояния</translation>
        </message>
        <message>
            <source>Use &amp;Large Icons</source>
            <translation>&amp;Крупные значки</translation>
        </message>
        <message>
            <source>Show large or small toolbar icons</source>
            <translation>Крупные или мелкие значки панели инструментов</translation>
        </message>
        <message>
            <source>Zoom In</source>
            <translation>Увеличить</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>Уменьшить</translation>
        </message>
        <message>
            <source>Zoom to Fit</source>
            <translation>По размеру окна</translation>
        </message>
        <message>
            <source>Actual Pixels</source>
            <translation>Реальный размер</translation>
        </message>
        <message>
            <source>&amp;Fullscreen Mode</source>
            <translation>&amp;Полноэкранный режим</translation>
        </message>
        <message>
            <source>Toggle fullscreen</source>
            <translation>Переключить полноэкранный режим</translation>
        </message>
    </context>
    <context>
        <name>progressDialog</name>
        <message>
            <source>Canceling...</source>
            <translation>Отмена...</translation>
        </message>
    </context>
    <context>
        <name>sliderZoom</name>
        <message>
            <source>Zoom In/Out</source>
            <translation>Масштаб</translation>
        </message>
    </context>
    <context>
        <name>themeMenu</name>
        <message>
            <source>Dark Color Theme</source>
            <translation>Тёмная тема</translation>
        </message>
        <message>
            <source>Light Gray Theme</source>
            <translation>Светло-серая тема</translation>
        </message>
        <message>
            <source>System Theme</source>
            <translation>Системная тема</translation>
        </message>
        <message>
            <source>Display &amp;Theme</source>
            <translation>&amp;Тема оформления</translation>
        </message>
    </context>
</TS>
