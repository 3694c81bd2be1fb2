<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TemplateChoice</name>
    <message>
        <source>Header Template</source>
        <translation>Header-Vorlage</translation>
    </message>
    <message>
        <source>%1; in use instead: %2</source>
        <translation>%1; stattdessen in Gebrauch: %2</translation>
    </message>
    <message>
        <source>Header template: %1 (chosen; the usual lookup finds none)</source>
        <translation>Header-Vorlage: %1 (gewählt; die übliche Suche findet keine)</translation>
    </message>
    <message>
        <source>Header template: %1 (chosen, not the usual lookup&apos;s)</source>
        <translation>Header-Vorlage: %1 (gewählt, nicht die der üblichen Suche)</translation>
    </message>
    <message>
        <source>Choose a Header Template</source>
        <translation>Header-Vorlage wählen</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>%1 holds another header template. Replace it with this one?</source>
        <translation>%1 enthält eine andere Header-Vorlage. Durch diese ersetzen?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Keep It</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Pelvane can make a header template with its own palette for you (in %1), or you can choose a template file. Without one, only bitmaps open; a template can be chosen later in Tools, Header Template…</source>
        <translation>Pelvane kann Ihnen eine Header-Vorlage mit seiner eigenen Palette erstellen (in %1), oder Sie wählen eine Vorlagendatei. Ohne Vorlage lassen sich nur Bitmaps öffnen; eine Vorlage kann später unter Extras, Header-Vorlage… gewählt werden.</translation>
    </message>
    <message>
        <source>your data folder</source>
        <translation>Ihrem Datenordner</translation>
    </message>
    <message>
        <source>Make One for Me</source>
        <translation>Für mich erstellen</translation>
    </message>
    <message>
        <source>Choose a File…</source>
        <translation>Datei wählen…</translation>
    </message>
    <message>
        <source>Go On Without One</source>
        <translation>Ohne Vorlage weiter</translation>
    </message>
    <message>
        <source>%1 is %2: whoever owns it can change the palette of every bitmap made with it.

Use it as the header template all the same?</source>
        <translation>%1 ist %2: Wem sie gehört, der kann die Palette jeder damit gemachten Bitmap ändern.

Trotzdem als Header-Vorlage verwenden?</translation>
    </message>
    <message>
        <source>Use It</source>
        <translation>Verwenden</translation>
    </message>
    <message>
        <source>Don&apos;t Use It</source>
        <translation>Nicht verwenden</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is %2 and was not used</source>
        <translation>„%1“ ist %2 und wurde nicht verwendet</translation>
    </message>
</context>
<context>
    <name>pelvane::Counts</name>
    <message>
        <source>en</source>
        <comment>the language whose digit grouping counts take</comment>
        <translation>de</translation>
    </message>
</context>
<context>
    <name>pelvane::EditsMenu</name>
    <message>
        <source>Stop &amp;All</source>
        <translation>&amp;Alle stoppen</translation>
    </message>
</context>
<context>
    <name>pelvane::EditsWindow</name>
    <message>
        <source>no save yet</source>
        <translation>noch nicht gespeichert</translation>
    </message>
    <message>
        <source>taken back</source>
        <translation>übernommen</translation>
    </message>
    <message>
        <source>taken back, colours matched</source>
        <translation>übernommen, Farben angeglichen</translation>
    </message>
    <message>
        <source>waiting for your answer</source>
        <translation>wartet auf Ihre Antwort</translation>
    </message>
    <message>
        <source>not put back (cancelled)</source>
        <translation>nicht übernommen (abgebrochen)</translation>
    </message>
    <message>
        <source>could not be put back</source>
        <translation>konnte nicht übernommen werden</translation>
    </message>
    <message>
        <source>reloaded</source>
        <translation>neu geladen</translation>
    </message>
    <message>
        <source>Edits in the Paint Program</source>
        <translation>Bearbeitungen im Malprogramm</translation>
    </message>
    <message>
        <source>Bitmap</source>
        <translation>Bitmap</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>Textur</translation>
    </message>
    <message>
        <source>Last save</source>
        <translation>Zuletzt gespeichert</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stand</translation>
    </message>
    <message>
        <source>Edits going on</source>
        <translation>Laufende Bearbeitungen</translation>
    </message>
    <message>
        <source>&amp;Stop Editing</source>
        <translation>Bearbeitung &amp;stoppen</translation>
    </message>
    <message>
        <source>(the picture itself)</source>
        <translation>(das Bild selbst)</translation>
    </message>
</context>
<context>
    <name>pelvane::Failures</name>
    <message>
        <source>Error %1: %2</source>
        <translation>Fehler %1: %2</translation>
    </message>
    <message>
        <source>I/O Error</source>
        <translation>E/A-Fehler</translation>
    </message>
    <message>
        <source>Not enough memory for the whole file</source>
        <translation>Nicht genug Speicher für die ganze Datei</translation>
    </message>
</context>
<context>
    <name>pelvane::Form1</name>
    <message>
        <source>Select Source</source>
        <translation>Quelle auswählen</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>All files(*.*) |*.*|</source>
        <translation>Alle Dateien (*.*) |*.*|</translation>
    </message>
    <message>
        <source>Texture files (*.r8) |*.r8</source>
        <translation>Texturdateien (*.r8) |*.r8</translation>
    </message>
    <message>
        <source>Aircraft Texture Files (*.*af) |*.*af</source>
        <translation>Flugzeugtexturen (*.*af) |*.*af</translation>
    </message>
    <message>
        <source>Bitmap files (*.bmp) |*.bmp</source>
        <translation>Bitmap-Dateien (*.bmp) |*.bmp</translation>
    </message>
    <message>
        <source>GIMP palette (*.gpl) |*.gpl|JASC palette, Paint Shop Pro (*.pal) |*.pal|Adobe colour table (*.act) |*.act</source>
        <translation>GIMP-Palette (*.gpl) |*.gpl|JASC-Palette, Paint Shop Pro (*.pal) |*.pal|Adobe-Farbtabelle (*.act) |*.act</translation>
    </message>
    <message>
        <source>Pelvane %1</source>
        <translation>Pelvane %1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open Texture</source>
        <translation>&amp;Textur öffnen</translation>
    </message>
    <message>
        <source>Open &amp;BMP</source>
        <translation>&amp;BMP öffnen</translation>
    </message>
    <message>
        <source>&amp;Save as Texture</source>
        <translation>Als Textur &amp;speichern</translation>
    </message>
    <message>
        <source>Save &amp;as BMP</source>
        <translation>Als BM&amp;P speichern</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>&amp;Aircraft</source>
        <translation>&amp;Flugzeug</translation>
    </message>
    <message>
        <source>&amp;Show aircraft textures</source>
        <translation>&amp;Texturen des Flugzeugs zeigen</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Extras</translation>
    </message>
    <message>
        <source>&amp;Edit in Paint Program</source>
        <translation>Im Malprogramm &amp;bearbeiten</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Texture &amp;View</source>
        <translation>Textur&amp;ansicht</translation>
    </message>
    <message>
        <source>Export Pa&amp;lette…</source>
        <translation>Palette e&amp;xportieren…</translation>
    </message>
    <message>
        <source>Texture &amp;History…</source>
        <translation>Textur&amp;verlauf…</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen…</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
    <message>
        <source>Not a valid BMP file!</source>
        <translation>Keine gültige BMP-Datei!</translation>
    </message>
    <message>
        <source> (1 more dropped file was not opened)</source>
        <translation> (1 weitere abgelegte Datei wurde nicht geöffnet)</translation>
    </message>
    <message>
        <source> (%1 more dropped files were not opened)</source>
        <translation> (%1 weitere abgelegte Dateien wurden nicht geöffnet)</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Paint program (a command; the bitmap&apos;s name is added at its end).
Leave it empty for the desktop&apos;s own program for bitmaps.</source>
        <translation>Malprogramm (ein Befehl; der Name der Bitmap wird an sein Ende angefügt).
Leer lassen für das Bitmap-Programm der Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>Export Palette</source>
        <translation>Palette exportieren</translation>
    </message>
    <message>
        <source>Edit &amp;Aircraft in Paint Program</source>
        <translation>&amp;Flugzeug im Malprogramm bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Stop Editing</source>
        <translation>Bearbeitung &amp;stoppen</translation>
    </message>
    <message>
        <source>Header &amp;Template…</source>
        <translation>&amp;Header-Vorlage…</translation>
    </message>
    <message>
        <source> Unknown Error... %1

%2</source>
        <translation> Unbekannter Fehler... %1

%2</translation>
    </message>
    <message>
        <source>E&amp;dits…</source>
        <translation>Bearbeit&amp;ungen…</translation>
    </message>
</context>
<context>
    <name>pelvane::Form2</name>
    <message>
        <source>Questions and bug reports: see README.md</source>
        <translation>Fragen und Fehlerberichte: siehe README.md</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>FS98 Pelvane %1</source>
        <translation>FS98 Pelvane %1</translation>
    </message>
    <message>
        <source>A simple converter for Win95, supports long filenames, and uses standard file dialogs for file selections. Basic bitmap editing functions will  soon be added. </source>
        <translation>Ein einfacher Konverter für Win95, mit langen Dateinamen und den Standarddialogen zur Dateiauswahl. Einfache Funktionen zum Bearbeiten von Bitmaps folgen bald. </translation>
    </message>
    <message>
        <source>Notices: see README.md</source>
        <translation>Hinweise: siehe README.md</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>pelvane::Form3</name>
    <message>
        <source>Aircraft textures</source>
        <translation>Flugzeugtexturen</translation>
    </message>
    <message>
        <source>%1, or press Enter, to load this texture in the main window</source>
        <translation>%1 oder die Eingabetaste drücken, um diese Textur ins Hauptfenster zu laden</translation>
    </message>
    <message>
        <source>Double-click</source>
        <translation>Doppelklicken</translation>
    </message>
    <message>
        <source>Click</source>
        <translation>Klicken</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Slot %1, empty</source>
        <translation>Platz %1, leer</translation>
    </message>
    <message>
        <source> (not shown)</source>
        <translation> (nicht angezeigt)</translation>
    </message>
    <message>
        <source>Edit &amp;Aircraft in Paint Program</source>
        <translation>&amp;Flugzeug im Malprogramm bearbeiten</translation>
    </message>
</context>
<context>
    <name>pelvane::HistoryWindow</name>
    <message>
        <source>Texture History</source>
        <translation>Texturverlauf</translation>
    </message>
    <message>
        <source>Versions kept of the texture, newest first</source>
        <translation>Aufbewahrte Versionen der Textur, neueste zuerst</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Revert to Opened</source>
        <translation>Stand beim Öffnen</translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> Bytes</translation>
    </message>
    <message>
        <source>    damaged (%1)</source>
        <translation>    beschädigt (%1)</translation>
    </message>
    <message>
        <source>    unchecked</source>
        <translation>    ungeprüft</translation>
    </message>
    <message>
        <source>This texture is being edited in your paint program: its next save there replaces what you restore.</source>
        <translation>Diese Textur wird in Ihrem Malprogramm bearbeitet: Was Sie dort als Nächstes speichern, ersetzt, was Sie wiederherstellen.</translation>
    </message>
</context>
<context>
    <name>pelvane::KeepingHistory</name>
    <message>
        <source>No copy of &quot;%1&quot; could be kept in the history: %2

Save without keeping a copy?</source>
        <translation>Im Verlauf konnte keine Kopie von „%1“ aufbewahrt werden: %2

Ohne Kopie speichern?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Save without keeping a copy?</source>
        <translation>Ohne Kopie speichern?</translation>
    </message>
</context>
<context>
    <name>pelvane::MatchProgressBox</name>
    <message>
        <source>Matching colours…</source>
        <translation>Farben werden angeglichen…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save as Texture</source>
        <translation>Als Textur speichern</translation>
    </message>
</context>
<context>
    <name>pelvane::PaintEdits</name>
    <message>
        <source>Edit in Paint Program</source>
        <translation>Im Malprogramm bearbeiten</translation>
    </message>
    <message>
        <source> (its texture&apos;s folder cannot be written: %1)</source>
        <translation> (in den Ordner der Textur kann nicht geschrieben werden: %1)</translation>
    </message>
    <message>
        <source>Editing %1%2</source>
        <translation>%1 wird bearbeitet%2</translation>
    </message>
    <message>
        <source>The paint program could not be started. Open %1 in it yourself, or choose another in Tools, Preferences…</source>
        <translation>Das Malprogramm konnte nicht gestartet werden. Öffnen Sie %1 selbst darin, oder wählen Sie unter Extras, Einstellungen… ein anderes.</translation>
    </message>
    <message>
        <source>Edit It As It Is</source>
        <translation>Unverändert bearbeiten</translation>
    </message>
    <message>
        <source>Replace It</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 could not be read back</source>
        <translation>%1 konnte nicht zurückgelesen werden</translation>
    </message>
    <message>
        <source>%1 was not updated: %2 could not be read back</source>
        <translation>%1 wurde nicht aktualisiert: %2 konnte nicht zurückgelesen werden</translation>
    </message>
    <message>
        <source>%1 was not updated from %2</source>
        <translation>%1 wurde nicht aus %2 aktualisiert</translation>
    </message>
    <message>
        <source>. </source>
        <translation>. </translation>
    </message>
    <message>
        <source>Editing %1 and %2 more%3</source>
        <translation>%1 und %2 weitere werden bearbeitet%3</translation>
    </message>
    <message>
        <source>Stopped editing %1: its saves no longer reach the texture</source>
        <translation>Bearbeitung von %1 gestoppt: ihre Speicherungen erreichen die Textur nicht mehr</translation>
    </message>
    <message>
        <source>Stopped editing %1</source>
        <translation>Bearbeitung von %1 gestoppt</translation>
    </message>
    <message>
        <source>Stopped editing 1 bitmap</source>
        <translation>Bearbeitung von 1 Bitmap gestoppt</translation>
    </message>
    <message>
        <source>Stopped editing %1 bitmaps</source>
        <translation>Bearbeitung von %1 Bitmaps gestoppt</translation>
    </message>
    <message>
        <source>%1 reloaded at %2</source>
        <translation>%1 um %2 neu geladen</translation>
    </message>
    <message>
        <source>%1 updated from %2 at %3</source>
        <translation>%1 um %3 aus %2 aktualisiert</translation>
    </message>
    <message>
        <source>The folder of %1 cannot be written (%2), so the paint program&apos;s saves cannot be put back as %1. The view shows each of them: save it elsewhere with Save as Texture.</source>
        <translation>In den Ordner von %1 kann nicht geschrieben werden (%2), daher können die Speicherungen des Malprogramms nicht als %1 zurückgeschrieben werden. Die Ansicht zeigt jede davon: Speichern Sie sie mit „Als Textur speichern“ an anderer Stelle.</translation>
    </message>
    <message>
        <source> (%1 cannot be written beside its texture: %2)</source>
        <translation> (%1 kann nicht neben seine Textur geschrieben werden: %2)</translation>
    </message>
    <message>
        <source> (%1 beside its texture is %2)</source>
        <translation> (%1 neben seiner Textur ist %2)</translation>
    </message>
    <message>
        <source>%1 is already there beside %2, and it is %3:
it shows another picture than %2.

Either way the edit is a copy in your cache folder,
and that file stays as it is.</source>
        <translation>%1 ist neben %2 schon vorhanden, und es ist %3:
es zeigt ein anderes Bild als %2.

In jedem Fall wird eine Kopie in Ihrem Cache-Ordner bearbeitet,
und jene Datei bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>%1 was not reloaded: %2</source>
        <translation>%1 wurde nicht neu geladen: %2</translation>
    </message>
    <message>
        <source>%1 was not updated: %2</source>
        <translation>%1 wurde nicht aktualisiert: %2</translation>
    </message>
    <message>
        <source>Save as Texture: %1</source>
        <translation>Als Textur speichern: %1</translation>
    </message>
    <message>
        <source>%1 is already there and shows another picture
than %2: perhaps a repaint not yet saved as the texture.

Replacing it keeps that picture only in the texture history.</source>
        <translation>%1 ist schon vorhanden und zeigt ein anderes Bild
als %2: vielleicht eine Bemalung, die noch nicht als Textur gespeichert ist.

Wird die Datei ersetzt, bleibt dieses Bild nur im Texturverlauf erhalten.</translation>
    </message>
    <message>
        <source>%1 holds a repaint not yet put back as %2.

Make it anew from the restored texture? The repaint is kept in the texture history either way.</source>
        <translation>%1 enthält eine Bemalung, die noch nicht als %2 zurückgeschrieben ist.

Aus der wiederhergestellten Textur neu anlegen? Die Bemalung bleibt in jedem Fall im Texturverlauf erhalten.</translation>
    </message>
    <message>
        <source>Make It Anew</source>
        <translation>Neu anlegen</translation>
    </message>
    <message>
        <source>Keep the Repaint</source>
        <translation>Bemalung behalten</translation>
    </message>
    <message>
        <source>, replacing the version restored</source>
        <translation>; die wiederhergestellte Version ist damit ersetzt</translation>
    </message>
    <message>
        <source>%1 changed on disk at %2; its edit in the paint program goes on from it</source>
        <translation>%1 wurde um %2 auf der Festplatte geändert; ihre Bearbeitung im Malprogramm geht davon aus weiter</translation>
    </message>
</context>
<context>
    <name>pelvane::PictureBox</name>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>The picture on show</source>
        <translation>Das angezeigte Bild</translation>
    </message>
</context>
<context>
    <name>pelvane::Prompter</name>
    <message>
        <source>Save at %1 × %2</source>
        <translation>Mit %1 × %2 speichern</translation>
    </message>
    <message>
        <source>Match colours</source>
        <translation>Farben angleichen</translation>
    </message>
    <message>
        <source>Match and dither</source>
        <translation>Angleichen und rastern</translation>
    </message>
    <message>
        <source>Keep numbers</source>
        <translation>Nummern behalten</translation>
    </message>
    <message>
        <source>Save Anyway</source>
        <translation>Trotzdem speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>pelvane::RecentMenu</name>
    <message>
        <source>No recent files</source>
        <translation>Keine zuletzt geöffneten Dateien</translation>
    </message>
    <message>
        <source>%1 is no longer there; it was taken off the list.</source>
        <translation>%1 ist nicht mehr vorhanden und wurde aus der Liste genommen.</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
</context>
<context>
    <name>pelvane::SaveAsTexture</name>
    <message>
        <source>The bitmap&apos;s pixels are not all in its file (%1); it may still be being saved.</source>
        <translation>Die Pixel der Bitmap stehen nicht alle in ihrer Datei (%1); vielleicht wird sie noch gespeichert.</translation>
    </message>
    <message>
        <source>

Save Anyway makes the texture all the same, the missing pixels colour 0; Cancel leaves the texture as it is.</source>
        <translation>

Trotzdem speichern erstellt die Textur dennoch, die fehlenden Pixel in Farbe 0; Abbrechen lässt die Textur, wie sie ist.</translation>
    </message>
    <message>
        <source> Nothing was saved.</source>
        <translation> Es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>This bitmap is %1 × %2 pixels, twice the texture&apos;s size both ways; it was taken at half size, each block of pixels becoming their mean colour.</source>
        <translation>Diese Bitmap hat %1 × %2 Pixel, in beiden Richtungen doppelt so groß wie die Textur; sie wurde auf halbe Größe gebracht, jeder Pixelblock zu seiner mittleren Farbe.</translation>
    </message>
    <message>
        <source>This bitmap is %1 × %2 pixels, three times the texture&apos;s size both ways; it was taken at a third of its size, each block of pixels becoming their mean colour.</source>
        <translation>Diese Bitmap hat %1 × %2 Pixel, in beiden Richtungen dreimal so groß wie die Textur; sie wurde auf ein Drittel ihrer Größe gebracht, jeder Pixelblock zu seiner mittleren Farbe.</translation>
    </message>
    <message>
        <source>This bitmap is %1 × %2 pixels, four times the texture&apos;s size both ways; it was taken at a quarter of its size, each block of pixels becoming their mean colour.</source>
        <translation>Diese Bitmap hat %1 × %2 Pixel, in beiden Richtungen viermal so groß wie die Textur; sie wurde auf ein Viertel ihrer Größe gebracht, jeder Pixelblock zu seiner mittleren Farbe.</translation>
    </message>
    <message>
        <source>%1 of the %2 pixels have colours that the header template&apos;s palette lacks.</source>
        <translation>%1 der %2 Pixel haben Farben, die der Palette der Header-Vorlage fehlen.</translation>
    </message>
    <message>
        <source>

Match colours gives each of them the nearest colour the palette has; Match and dither also spreads the difference over neighbouring pixels, so that gradients do not band.</source>
        <translation>

Farben angleichen gibt jedem von ihnen die nächste Farbe der Palette; Angleichen und rastern verteilt außerdem den Unterschied auf die Nachbarpixel, damit Verläufe keine Streifen bekommen.</translation>
    </message>
    <message>
        <source> Keep numbers keeps each pixel&apos;s palette number instead, for a bitmap painted in another palette on purpose.</source>
        <translation> Nummern behalten behält stattdessen die Palettennummer jedes Pixels, für eine absichtlich in einer anderen Palette gemalte Bitmap.</translation>
    </message>
    <message>
        <source>This bitmap is %1 × %2 pixels; a texture for this header template must be %3 × %4. Nothing was saved.</source>
        <translation>Diese Bitmap hat %1 × %2 Pixel; eine Textur für diese Header-Vorlage muss %3 × %4 groß sein. Es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>%1 of its %2 pixels show another colour in the header template&apos;s palette; each kept its number.</source>
        <translation>%1 ihrer %2 Pixel zeigen in der Palette der Header-Vorlage eine andere Farbe; jedes behielt seine Nummer.</translation>
    </message>
    <message>
        <source>%1 of its %2 pixels had colours that the header template&apos;s palette lacks; they were dithered from the colours the palette has.</source>
        <translation>%1 ihrer %2 Pixel hatten Farben, die der Palette der Header-Vorlage fehlen; sie wurden aus den Farben der Palette gerastert.</translation>
    </message>
    <message>
        <source>%1 of its %2 pixels had colours that the header template&apos;s palette lacks; each took the nearest colour the palette has.</source>
        <translation>%1 ihrer %2 Pixel hatten Farben, die der Palette der Header-Vorlage fehlen; jedes bekam die nächste Farbe der Palette.</translation>
    </message>
    <message>
        <source>1 pixel uses a number past the bitmap&apos;s own palette of %1 colours; it was taken as black.</source>
        <translation>1 Pixel hat eine Nummer jenseits der eigenen Palette der Bitmap mit %1 Farben; es wurde als Schwarz genommen.</translation>
    </message>
    <message>
        <source>%1 pixels use numbers past the bitmap&apos;s own palette of %2 colours; they were taken as black.</source>
        <translation>%1 Pixel haben Nummern jenseits der eigenen Palette der Bitmap mit %2 Farben; sie wurden als Schwarz genommen.</translation>
    </message>
    <message>
        <source>The bitmap&apos;s pixels are not all in its file (%1); the missing ones are colour 0.</source>
        <translation>Die Pixel der Bitmap stehen nicht alle in ihrer Datei (%1); die fehlenden haben Farbe 0.</translation>
    </message>
    <message>
        <source>This bitmap is %1 × %1 pixels; the header template&apos;s textures are %2 × %3.</source>
        <translation>Diese Bitmap hat %1 × %1 Pixel; die Texturen der Header-Vorlage haben %2 × %3.</translation>
    </message>
    <message>
        <source>

Save at %1 × %1 writes a %1 × %1 texture with the header template&apos;s palette; Cancel saves nothing.</source>
        <translation>

Mit %1 × %1 speichern schreibt eine Textur von %1 × %1 mit der Palette der Header-Vorlage; Abbrechen speichert nichts.</translation>
    </message>
    <message>
        <source>the header template has no palette</source>
        <translation>die Header-Vorlage hat keine Palette</translation>
    </message>
    <message>
        <source>This bitmap cannot be read: %1. Nothing was saved.</source>
        <translation>Diese Bitmap kann nicht gelesen werden: %1. Es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>%1 of its %2 pixels have a colour that the header template&apos;s palette holds at several numbers; each kept the number the texture it replaces had there where that number has its colour, and took the first number of its colour elsewhere.</source>
        <translation>%1 ihrer %2 Pixel haben eine Farbe, die die Palette der Header-Vorlage unter mehreren Nummern führt; jedes behielt die Nummer, die die ersetzte Textur dort hatte, wo diese Nummer seine Farbe hat, und bekam sonst die erste Nummer seiner Farbe.</translation>
    </message>
</context>
<context>
    <name>pelvane::SettingsFile</name>
    <message>
        <source>The settings file %1 is ignored: %2.</source>
        <translation>Die Einstellungsdatei %1 wird nicht beachtet: %2.</translation>
    </message>
    <message>
        <source>it is %1, not a regular file</source>
        <translation>sie ist %1, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>The settings file %1 is ignored: it is larger than 1 MiB, far more than any settings file holds. To have it read again, delete the lines under its [editedBitmaps] heading (older versions kept a line there for every bitmap edited) or whatever else made it grow, or delete the file, which starts the settings anew.</source>
        <translation>Die Einstellungsdatei %1 wird nicht beachtet: Sie ist größer als 1 MiB, weit mehr, als eine Einstellungsdatei je enthält. Damit sie wieder gelesen wird, löschen Sie die Zeilen unter ihrer Überschrift [editedBitmaps] (ältere Versionen legten dort für jede bearbeitete Bitmap eine Zeile an) oder was sie sonst hat wachsen lassen, oder löschen Sie die Datei, womit die Einstellungen neu beginnen.</translation>
    </message>
</context>
<context>
    <name>pelvane::TemplateDialog</name>
    <message>
        <source>Header Template</source>
        <translation>Header-Vorlage</translation>
    </message>
    <message>
        <source>In use:</source>
        <translation>In Gebrauch:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Problem:</source>
        <translation>Problem:</translation>
    </message>
    <message>
        <source>Header template palette</source>
        <translation>Palette der Header-Vorlage</translation>
    </message>
    <message>
        <source>The template&apos;s 256 colours, 16 to a row; the line below reads the one under the pointer</source>
        <translation>Die 256 Farben der Vorlage, 16 je Zeile; die Zeile darunter beschreibt die Farbe unter dem Zeiger</translation>
    </message>
    <message>
        <source>A texture of another square size, 16 to 2048 pixels a side, is shown and saved at its own size with this palette.</source>
        <translation>Eine Textur einer anderen quadratischen Größe, 16 bis 2048 Pixel je Seite, wird in ihrer eigenen Größe mit dieser Palette angezeigt und gespeichert.</translation>
    </message>
    <message>
        <source>&amp;Choose…</source>
        <translation>&amp;Wählen…</translation>
    </message>
    <message>
        <source>&amp;Make from a Bitmap&apos;s Palette…</source>
        <translation>Aus der Palette einer Bitmap &amp;erstellen…</translation>
    </message>
    <message>
        <source>&amp;Install for Me</source>
        <translation>Für mich &amp;installieren</translation>
    </message>
    <message>
        <source>Use &amp;This Folder&apos;s</source>
        <translation>Die &amp;dieses Ordners verwenden</translation>
    </message>
    <message>
        <source>Use Mi&amp;ne</source>
        <translation>&amp;Meine verwenden</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>%1 (found by the usual lookup)</source>
        <translation>%1 (von der üblichen Suche gefunden)</translation>
    </message>
    <message>
        <source>%1 (chosen)</source>
        <translation>%1 (gewählt)</translation>
    </message>
    <message>
        <source>%1 × %2 pixels; a texture of %3 bytes</source>
        <translation>%1 × %2 Pixel; eine Textur von %3 Bytes</translation>
    </message>
    <message>
        <source>Point at a colour to read its number.</source>
        <translation>Zeigen Sie auf eine Farbe, um ihre Nummer zu lesen.</translation>
    </message>
    <message>
        <source>Palette number %1: RGB %2, %3, %4</source>
        <translation>Palettennummer %1: RGB %2, %3, %4</translation>
    </message>
    <message>
        <source>Choose a Bitmap for Its Palette</source>
        <translation>Bitmap für ihre Palette wählen</translation>
    </message>
    <message>
        <source>Bitmap files</source>
        <translation>Bitmap-Dateien</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Save the Header Template as</source>
        <translation>Header-Vorlage speichern unter</translation>
    </message>
</context>
<context>
    <name>pelvane::TextureQuestionBox</name>
    <message>
        <source>As painted</source>
        <translation>Wie gemalt</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom:</translation>
    </message>
    <message>
        <source>Mar&amp;k colours the palette lacks</source>
        <translation>Farben, die der Palette fehlen, &amp;markieren</translation>
    </message>
    <message>
        <source>Making this texture…</source>
        <translation>Diese Textur wird erstellt…</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>The picture as the tab chosen above makes it</source>
        <translation>Das Bild, wie es die oben gewählte Registerkarte macht</translation>
    </message>
</context>
<context>
    <name>pelvane::TextureSaving</name>
    <message>
        <source>Save as Texture</source>
        <translation>Als Textur speichern</translation>
    </message>
</context>
<context>
    <name>pelvane::TextureView</name>
    <message>
        <source>Texture View</source>
        <translation>Texturansicht</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>The current image at the zoom chosen; the line below reads the pixel under the pointer</source>
        <translation>Das aktuelle Bild in der gewählten Vergrößerung; die Zeile darunter beschreibt das Pixel unter dem Zeiger</translation>
    </message>
    <message>
        <source>Header template palette</source>
        <translation>Palette der Header-Vorlage</translation>
    </message>
    <message>
        <source>The template&apos;s 256 colours, 16 to a row; those the picture uses are marked, and the line below reads the one under the pointer</source>
        <translation>Die 256 Farben der Vorlage, 16 je Zeile; die im Bild verwendeten sind markiert, und die Zeile darunter beschreibt die Farbe unter dem Zeiger</translation>
    </message>
    <message>
        <source>Fit 0.00x</source>
        <translation>Einpassen 0.00x</translation>
    </message>
    <message>
        <source>No palette to show: %1</source>
        <translation>Keine Palette anzuzeigen: %1</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Fit </source>
        <translation>Einpassen </translation>
    </message>
    <message>
        <source>x %1, y %2: </source>
        <translation>x %1, y %2: </translation>
    </message>
    <message>
        <source>number %1%2, </source>
        <translation>Nummer %1%2, </translation>
    </message>
    <message>
        <source> of its own palette</source>
        <translation> der eigenen Palette</translation>
    </message>
    <message>
        <source>, nearest palette number %1</source>
        <translation>, nächste Palettennummer %1</translation>
    </message>
    <message>
        <source>Palette number %1: %2; %3</source>
        <translation>Palettennummer %1: %2; %3</translation>
    </message>
    <message>
        <source>not used</source>
        <translation>nicht verwendet</translation>
    </message>
    <message>
        <source>1 pixel</source>
        <translation>1 Pixel</translation>
    </message>
    <message>
        <source>%1 pixels</source>
        <translation>%1 Pixel</translation>
    </message>
    <message>
        <source>No picture: open a texture or a bitmap.</source>
        <translation>Kein Bild: Öffnen Sie eine Textur oder eine Bitmap.</translation>
    </message>
    <message>
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 Pixel</translation>
    </message>
    <message>
        <source>, %1 of the palette&apos;s 256 colours</source>
        <translation>, %1 der 256 Farben der Palette</translation>
    </message>
    <message>
        <source>Mark Colours the Palette Lacks</source>
        <translation>Farben markieren, die der Palette fehlen</translation>
    </message>
    <message>
        <source>Mute every pixel whose colour the header template&apos;s palette has</source>
        <translation>Jedes Pixel abblenden, dessen Farbe die Palette der Header-Vorlage hat</translation>
    </message>
    <message>
        <source>too large for the memory left to show it</source>
        <translation>zu groß für den freien Speicher, um es anzuzeigen</translation>
    </message>
    <message>
        <source>over %1 pixels, too many to read their palette numbers</source>
        <translation>über %1 Pixel, zu viele, um ihre Palettennummern zu lesen</translation>
    </message>
    <message>
        <source>too large for the memory left to read its palette numbers</source>
        <translation>zu groß für den freien Speicher, um seine Palettennummern zu lesen</translation>
    </message>
    <message>
        <source>; no pixel has a colour the palette lacks</source>
        <translation>; kein Pixel hat eine Farbe, die der Palette fehlt</translation>
    </message>
    <message>
        <source>; 1 pixel has a colour the palette lacks</source>
        <translation>; 1 Pixel hat eine Farbe, die der Palette fehlt</translation>
    </message>
    <message>
        <source>; %1 pixels have colours the palette lacks</source>
        <translation>; %1 Pixel haben Farben, die der Palette fehlen</translation>
    </message>
    <message>
        <source>, nearest palette number still being worked out</source>
        <translation>, nächste Palettennummer wird noch ermittelt</translation>
    </message>
    <message>
        <source>its pixels still being counted</source>
        <translation>ihre Pixel werden noch gezählt</translation>
    </message>
    <message>
        <source>, their palette numbers still being worked out…</source>
        <translation>, ihre Palettennummern werden noch ermittelt…</translation>
    </message>
</context>
<context>
    <name>pelvane::Workspace</name>
    <message>
        <source>Oops, that seems to be a BMP file...</source>
        <translation>Hoppla, das scheint eine BMP-Datei zu sein...</translation>
    </message>
    <message>
        <source>%1 (%2 bytes; the header template expects %3)</source>
        <translation>%1 (%2 Bytes; die Header-Vorlage erwartet %3)</translation>
    </message>
    <message>
        <source>%1 changed on disk, and the view still shows it as it was. Write what is on show over it?</source>
        <translation>%1 wurde auf der Festplatte geändert, und die Ansicht zeigt sie noch wie zuvor. Das Angezeigte darüberschreiben?</translation>
    </message>
    <message>
        <source>Write Over It</source>
        <translation>Darüberschreiben</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 changed on disk while you chose where to save. Nothing was saved; look at it, then save again.</source>
        <translation>%1 wurde auf der Festplatte geändert, während Sie den Speicherort wählten. Nichts wurde gespeichert; sehen Sie sie an und speichern Sie dann erneut.</translation>
    </message>
    <message>
        <source>%1 changed while you chose where to save: the paint program saved it. Nothing was saved; look at it, then save again.</source>
        <translation>%1 hat sich geändert, während Sie den Speicherort wählten: Das Malprogramm hat gespeichert. Es wurde nichts gespeichert; sehen Sie sich die Datei an und speichern Sie dann erneut.</translation>
    </message>
    <message>
        <source>Save as Texture</source>
        <translation>Als Textur speichern</translation>
    </message>
    <message>
        <source>%1 saved as texture at %2</source>
        <translation>%1 um %2 als Textur gespeichert</translation>
    </message>
    <message>
        <source>The texture was saved. </source>
        <translation>Die Textur wurde gespeichert. </translation>
    </message>
    <message>
        <source>%1; it cannot be shown: %2</source>
        <translation>%1; sie kann nicht angezeigt werden: %2</translation>
    </message>
    <message>
        <source>Save as BMP</source>
        <translation>Als BMP speichern</translation>
    </message>
    <message>
        <source>%1 saved as bitmap at %2</source>
        <translation>%1 um %2 als Bitmap gespeichert</translation>
    </message>
    <message>
        <source>Palette exported to %1 at %2</source>
        <translation>Palette um %2 nach %1 exportiert</translation>
    </message>
    <message>
        <source>%1 restored at %2</source>
        <translation>%1 um %2 wiederhergestellt</translation>
    </message>
    <message>
        <source>Header template: %1</source>
        <translation>Header-Vorlage: %1</translation>
    </message>
    <message>
        <source>%1 has no textures to edit</source>
        <translation>%1 hat keine Texturen zum Bearbeiten</translation>
    </message>
    <message>
        <source>1 texture is being edited in your paint program; saves made after quitting will not reach it.</source>
        <translation>1 Textur wird in Ihrem Malprogramm bearbeitet; was nach dem Beenden gespeichert wird, erreicht sie nicht mehr.</translation>
    </message>
    <message>
        <source>%1 textures are being edited in your paint program; saves made after quitting will not reach them.</source>
        <translation>%1 Texturen werden in Ihrem Malprogramm bearbeitet; was nach dem Beenden gespeichert wird, erreicht sie nicht mehr.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>%1 changed on disk at %2</source>
        <translation>%1 wurde um %2 auf der Festplatte geändert</translation>
    </message>
    <message>
        <source>%1 is no longer on disk (at %2)</source>
        <translation>%1 ist nicht mehr auf der Festplatte (um %2)</translation>
    </message>
    <message>
        <source>%1 changed on disk at %2 and cannot be shown: %3</source>
        <translation>%1 wurde um %2 auf der Festplatte geändert und kann nicht angezeigt werden: %3</translation>
    </message>
    <message>
        <source>%1 restored at %2; it is being edited, and the paint program&apos;s next save replaces it</source>
        <translation>%1 um %2 wiederhergestellt; sie wird bearbeitet, und das nächste Speichern im Malprogramm ersetzt sie</translation>
    </message>
    <message>
        <source>The paint program was left as it was: a command of more than %1 characters is not kept.</source>
        <translation>Das Malprogramm bleibt, wie es war: Ein Befehl mit mehr als %1 Zeichen wird nicht gespeichert.</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
</context>
</TS>
