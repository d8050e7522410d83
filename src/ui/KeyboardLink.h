#pragma once
// A link label that a keyboard reaches in one Tab stop. A plain link label takes two: the label itself,
// where nothing shows focus and Enter goes on to the dialog's default button (confirming it), then its
// link. With this the focus lands on the link at once, and Enter or Space opens it, never the dialog's
// default button.

class QLabel;

void makeKeyboardLink(QLabel* label);
