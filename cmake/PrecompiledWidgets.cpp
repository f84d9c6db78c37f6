// The translation unit that the precompiled Qt Widgets headers of the
// screens' libraries are built with (cmake: talvinko_ui_widgets_pch).
