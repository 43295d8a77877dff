<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CursorPositionLabel</name>
    <message>
        <source>Ln %1, Col %2</source>
        <translation>Zeile %1, Spalte %2</translation>
    </message>
    <message>
        <source>The line and column of the cursor</source>
        <translation>Zeile und Spalte des Cursors</translation>
    </message>
</context>
<context>
    <name>Desktop entry</name>
    <message>
        <source>Folivant</source>
        <comment>Name</comment>
        <translation>Folivant</translation>
    </message>
    <message>
        <source>Text Editor</source>
        <comment>GenericName</comment>
        <translation>Texteditor</translation>
    </message>
    <message>
        <source>Edit plain-text files</source>
        <comment>Comment</comment>
        <translation>Reine Textdateien bearbeiten</translation>
    </message>
    <message>
        <source>text;editor;plain;notepad;encoding;</source>
        <comment>Keywords</comment>
        <translation>Text;Editor;Texteditor;Notizblock;Kodierung;Zeichensatz;</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>Mixed</source>
        <translation>Gemischt</translation>
    </message>
    <message>
        <source>The file holds %1 bytes, more than the %2 MiB that the editor opens</source>
        <translation>Die Datei umfasst %1 Bytes, mehr als die %2 MiB, die der Editor öffnet</translation>
    </message>
    <message>
        <source>The text holds characters that %1 cannot store</source>
        <translation>Der Text enthält Zeichen, die %1 nicht speichern kann</translation>
    </message>
    <message>
        <source>the byte 0x%1</source>
        <translation>das Byte 0x%1</translation>
    </message>
</context>
<context>
    <name>DocumentFormatLabels</name>
    <message>
        <source>The encoding the file is read and saved in</source>
        <translation>Die Kodierung, in der die Datei gelesen und gespeichert wird</translation>
    </message>
    <message>
        <source>The line ends the file is saved with</source>
        <translation>Die Zeilenenden, mit denen die Datei gespeichert wird</translation>
    </message>
</context>
<context>
    <name>DocumentJournal</name>
    <message>
        <source>Unsaved changes are not being kept for recovery: %1</source>
        <translation>Ungespeicherte Änderungen werden nicht für die Wiederherstellung gesichert: %1</translation>
    </message>
    <message>
        <source>The recovery data already in &apos;%1&apos; is neither read nor removed.</source>
        <translation>Die Wiederherstellungsdaten, die schon in „%1“ liegen, werden weder gelesen noch entfernt.</translation>
    </message>
    <message>
        <source>Unsaved changes are not being kept; earlier recovery data is not read</source>
        <translation>Ungespeicherte Änderungen werden nicht gesichert; frühere Wiederherstellungsdaten werden nicht gelesen</translation>
    </message>
    <message>
        <source>Unsaved changes are not being kept</source>
        <translation>Ungespeicherte Änderungen werden nicht gesichert</translation>
    </message>
</context>
<context>
    <name>EncodingDialog</name>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Reopen with Encoding</source>
        <translation>Mit Kodierung erneut öffnen</translation>
    </message>
    <message>
        <source>&amp;Reopen</source>
        <translation>&amp;Erneut öffnen</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>Vorschau:</translation>
    </message>
    <message>
        <source>Save with Encoding</source>
        <translation>Mit Kodierung speichern</translation>
    </message>
    <message>
        <source>Begin with a &amp;byte-order mark</source>
        <translation>Mit &amp;Byte-Order-Markierung (BOM) beginnen</translation>
    </message>
    <message>
        <source>As each line has it</source>
        <translation>Wie in der jeweiligen Zeile</translation>
    </message>
    <message>
        <source>&amp;Line ends:</source>
        <translation>&amp;Zeilenenden:</translation>
    </message>
    <message>
        <source>Filter the encodings</source>
        <translation>Kodierungen filtern</translation>
    </message>
    <message>
        <source>Encodings</source>
        <translation>Kodierungen</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>The first lines of the file as the selected encoding reads them</source>
        <translation>Die ersten Zeilen der Datei, gelesen in der ausgewählten Kodierung</translation>
    </message>
    <message>
        <source>Line ends</source>
        <translation>Zeilenenden</translation>
    </message>
</context>
<context>
    <name>EncodingNotice</name>
    <message>
        <source>Reopen in %1</source>
        <translation>In %1 erneut öffnen</translation>
    </message>
    <message>
        <source>In %1 the first lines read the same.</source>
        <translation>In %1 lauten die ersten Zeilen gleich.</translation>
    </message>
    <message>
        <source>Line %1 in %2: %3</source>
        <translation>Zeile %1 in %2: %3</translation>
    </message>
    <message>
        <source>Reopen in an encoding chosen from the list</source>
        <translation>In einer Kodierung aus der Liste erneut öffnen</translation>
    </message>
    <message>
        <source>Choose among all the encodings, with a preview of the text.</source>
        <translation>Unter allen Kodierungen wählen, mit einer Vorschau des Textes.</translation>
    </message>
    <message>
        <source>The encoding of this file was guessed: it is read as %1.</source>
        <translation>Die Kodierung dieser Datei wurde geraten: Sie wird als %1 gelesen.</translation>
    </message>
    <message>
        <source>Other Encoding...</source>
        <translation>Andere Kodierung...</translation>
    </message>
    <message>
        <source>The bytes that are not valid %1 are kept as they are, in red.</source>
        <translation>Die Bytes, die kein gültiges %1 sind, werden unverändert beibehalten und rot gezeigt.</translation>
    </message>
    <message>
        <source>If the text looks wrong, reopen the file in another encoding:</source>
        <translation>Sieht der Text falsch aus, öffnen Sie die Datei in einer anderen Kodierung erneut:</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>cannot create a file in &apos;%1&apos;: %2</source>
        <translation>kann keine Datei in „%1“ anlegen: %2</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Keine reguläre Datei</translation>
    </message>
    <message>
        <source>it leads through a symbolic link owned by another user</source>
        <translation>der Pfad führt über eine symbolische Verknüpfung, die einem anderen Benutzer gehört</translation>
    </message>
    <message>
        <source>another process is writing it</source>
        <translation>ein anderer Prozess schreibt gerade hinein</translation>
    </message>
    <message>
        <source>an interrupted write left its old contents in &apos;%1&apos;</source>
        <translation>ein abgebrochener Schreibvorgang hat ihren alten Inhalt in „%1“ hinterlassen</translation>
    </message>
    <message>
        <source>The file is too large (%1 bytes; the limit is %2)</source>
        <translation>Die Datei ist zu groß (%1 Bytes; die Grenze liegt bei %2)</translation>
    </message>
    <message>
        <source>The file grew past the limit of %1 bytes</source>
        <translation>Die Datei ist über die Grenze von %1 Bytes hinausgewachsen</translation>
    </message>
    <message>
        <source>cannot read the file&apos;s status: %1</source>
        <translation>der Status der Datei kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>cannot keep the owner: %1</source>
        <translation>der Eigentümer kann nicht beibehalten werden: %1</translation>
    </message>
    <message>
        <source>cannot keep the permissions: %1</source>
        <translation>die Zugriffsrechte können nicht beibehalten werden: %1</translation>
    </message>
    <message>
        <source>cannot list the extended attributes: %1</source>
        <translation>die erweiterten Attribute können nicht aufgelistet werden: %1</translation>
    </message>
    <message>
        <source>cannot remove an inherited extended attribute: %1</source>
        <translation>ein geerbtes erweitertes Attribut kann nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>cannot read an extended attribute: %1</source>
        <translation>ein erweitertes Attribut kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>cannot keep an extended attribute: %1</source>
        <translation>ein erweitertes Attribut kann nicht beibehalten werden: %1</translation>
    </message>
    <message>
        <source>cannot keep the permissions: writing would take away its set-user-ID bit, which only its owner can set again</source>
        <translation>die Zugriffsrechte können nicht beibehalten werden: das Schreiben würde der Datei das Set-User-ID-Bit nehmen, das nur ihr Eigentümer wieder setzen kann</translation>
    </message>
    <message>
        <source>cannot keep the permissions: writing would take away its set-group-ID bit, which only its owner, as a member of its group, can set again</source>
        <translation>die Zugriffsrechte können nicht beibehalten werden: das Schreiben würde der Datei das Set-Group-ID-Bit nehmen, das nur ihr Eigentümer als Mitglied ihrer Gruppe wieder setzen kann</translation>
    </message>
    <message>
        <source>cannot keep the permissions: writing would take away its file capabilities, which only a process with CAP_SETFCAP can set again</source>
        <translation>die Zugriffsrechte können nicht beibehalten werden: das Schreiben würde der Datei ihre Capabilities nehmen, die nur ein Prozess mit CAP_SETFCAP wieder setzen kann</translation>
    </message>
    <message>
        <source>File not open</source>
        <translation>Datei nicht geöffnet</translation>
    </message>
    <message>
        <source>The old bytes are kept only before any new ones</source>
        <translation>Die alten Bytes werden nur vor allen neuen beibehalten</translation>
    </message>
    <message>
        <source>The new bytes are published only once they are synced</source>
        <translation>Die neuen Bytes werden erst veröffentlicht, wenn sie synchronisiert sind</translation>
    </message>
    <message>
        <source> (the old contents are kept in &apos;%1&apos;)</source>
        <translation> (der alte Inhalt wird in „%1“ aufbewahrt)</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Vorheriges</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Nächstes</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Ersetzen durch:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Ganze Wörter</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Search wrapped around the start of the document</source>
        <translation>Anfang des Dokuments erreicht, Suche am Ende fortgesetzt</translation>
    </message>
    <message>
        <source>Search wrapped around the end of the document</source>
        <translation>Ende des Dokuments erreicht, Suche am Anfang fortgesetzt</translation>
    </message>
    <message>
        <source>Replaced 1 occurrence</source>
        <translation>1 Vorkommen ersetzt</translation>
    </message>
    <message>
        <source>Replaced %1 occurrences</source>
        <translation>%1 Vorkommen ersetzt</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <source>Find the match before the cursor</source>
        <translation>Den Treffer vor dem Cursor suchen</translation>
    </message>
    <message>
        <source>Find the match after the cursor</source>
        <translation>Den Treffer nach dem Cursor suchen</translation>
    </message>
    <message>
        <source>Replace the selected match and find the next</source>
        <translation>Den ausgewählten Treffer ersetzen und den nächsten suchen</translation>
    </message>
    <message>
        <source>Replace every match in the document</source>
        <translation>Alle Treffer im Dokument ersetzen</translation>
    </message>
    <message>
        <source>searching</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>GoToLine</name>
    <message>
        <source>Go to Line</source>
        <translation>Gehe zu Zeile</translation>
    </message>
    <message>
        <source>Line (1 - %1):</source>
        <translation>Zeile (1 - %1):</translation>
    </message>
    <message>
        <source>Line (the file is still loading):</source>
        <translation>Zeile (die Datei wird noch geladen):</translation>
    </message>
    <message>
        <source>going to line %1</source>
        <translation>Sprung zu Zeile %1</translation>
    </message>
</context>
<context>
    <name>JournalFolder</name>
    <message>
        <source>&apos;%1&apos; cannot be opened: %2</source>
        <translation>„%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an absolute path.</source>
        <translation>„%1“ ist kein absoluter Pfad.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the root folder.</source>
        <translation>„%1“ ist der Wurzelordner.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a symbolic link; journals are kept only in a real folder.</source>
        <translation>„%1“ ist eine symbolische Verknüpfung; Journale werden nur in einem echten Ordner gesichert.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a symbolic link that belongs to another user.</source>
        <translation>„%1“ ist eine symbolische Verknüpfung, die einem anderen Benutzer gehört.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder.</source>
        <translation>„%1“ ist kein Ordner.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;, which holds &apos;%2&apos;, belongs to another user.</source>
        <translation>„%1“, der Ordner, der „%2“ enthält, gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>Other users may write in &apos;%1&apos;, which holds &apos;%2&apos;.</source>
        <translation>Andere Benutzer dürfen in „%1“ schreiben, dem Ordner, der „%2“ enthält.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; belongs to another user.</source>
        <translation>„%1“ gehört einem anderen Benutzer.</translation>
    </message>
</context>
<context>
    <name>KeptBytes</name>
    <message>
        <source>Byte 0x%1, not valid %2 text, kept as it is</source>
        <translation>Byte 0x%1, kein gültiger %2-Text, unverändert beibehalten</translation>
    </message>
</context>
<context>
    <name>LoadProgress</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>A plain-text editor.</source>
        <translation>Ein Editor für reinen Text.</translation>
    </message>
    <message>
        <source>The file to open.</source>
        <translation>Die zu öffnende Datei.</translation>
    </message>
    <message>
        <source>Give one file at most.</source>
        <translation>Geben Sie höchstens eine Datei an.</translation>
    </message>
    <message>
        <source>The file name &apos;%1&apos; is not valid UTF-8; rename the file to open it</source>
        <translation>Der Dateiname „%1“ ist kein gültiges UTF-8; benennen Sie die Datei um, um sie zu öffnen</translation>
    </message>
    <message>
        <source>About Folivant</source>
        <translation>Über Folivant</translation>
    </message>
    <message>
        <source>The &lt;b&gt;Folivant&lt;/b&gt; example demonstrates how to write modern GUI applications using Qt, with a menu bar, toolbars, and a status bar.</source>
        <translation>Das Beispiel &lt;b&gt;Folivant&lt;/b&gt; zeigt, wie man mit Qt moderne Anwendungen mit grafischer Oberfläche schreibt – mit Menüleiste, Werkzeugleisten und Statusleiste.</translation>
    </message>
    <message>
        <source>Folivant</source>
        <translation>Folivant</translation>
    </message>
    <message>
        <source>The document has been modified.
Do you want to save your changes?</source>
        <translation>Das Dokument wurde geändert.
Möchten Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message numerus="yes">
        <source>%n bytes are not valid %1 and are kept as they are</source>
        <translation>
            <numerusform>%n Byte ist kein gültiges %1 und wird unverändert beibehalten</numerusform>
            <numerusform>%n Bytes sind kein gültiges %1 und werden unverändert beibehalten</numerusform>
        </translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Datei geladen</translation>
    </message>
    <message>
        <source>The file %1 is open as it is:
an interrupted save left its old contents in &apos;%2&apos;.</source>
        <translation>Die Datei %1 ist unverändert geöffnet:
ein abgebrochenes Speichern hat ihren alten Inhalt in „%2“ hinterlassen.</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>File saved</source>
        <translation>Datei gespeichert</translation>
    </message>
    <message>
        <source>File saved, but its folder could not be synced: %1</source>
        <translation>Datei gespeichert, aber ihr Ordner konnte nicht synchronisiert werden: %1</translation>
    </message>
    <message>
        <source>; not locked, since its file system gives no locks</source>
        <translation>; nicht gesperrt, da ihr Dateisystem keine Sperren unterstützt</translation>
    </message>
    <message>
        <source>; removed &apos;%1&apos; left by an interrupted save</source>
        <translation>; „%1“ entfernt, das ein abgebrochenes Speichern hinterlassen hatte</translation>
    </message>
    <message>
        <source>%1[*] - %2</source>
        <translation>%1[*] - %2</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Create a new file</source>
        <translation>Eine neue Datei erstellen</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation>Eine vorhandene Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save the document to disk</source>
        <translation>Das Dokument auf dem Datenträger speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save the document under a new name</source>
        <translation>Das Dokument unter einem neuen Namen speichern</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>Neu &amp;laden</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Read the file again from the disk</source>
        <translation>Die Datei erneut vom Datenträger lesen</translation>
    </message>
    <message>
        <source>Reopen with &amp;Encoding...</source>
        <translation>Mit &amp;Kodierung erneut öffnen...</translation>
    </message>
    <message>
        <source>Read the file again in an encoding you choose</source>
        <translation>Die Datei erneut in einer Kodierung Ihrer Wahl lesen</translation>
    </message>
    <message>
        <source>Save &amp;with Encoding...</source>
        <translation>&amp;Mit Kodierung speichern...</translation>
    </message>
    <message>
        <source>Save the document in an encoding, with a byte-order mark and line ends you choose</source>
        <translation>Das Dokument in einer Kodierung, mit Byte-Order-Markierung und Zeilenenden Ihrer Wahl speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation>Die Anwendung beenden</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>Ctrl+X</source>
        <translation>Ctrl+X</translation>
    </message>
    <message>
        <source>Cut the current selection&apos;s contents to the clipboard</source>
        <translation>Den Inhalt der aktuellen Auswahl in die Zwischenablage ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Copy the current selection&apos;s contents to the clipboard</source>
        <translation>Den Inhalt der aktuellen Auswahl in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>Paste the clipboard&apos;s contents into the current selection</source>
        <translation>Den Inhalt der Zwischenablage in die aktuelle Auswahl einfügen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Undo the last change</source>
        <translation>Die letzte Änderung rückgängig machen</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>Wieder&amp;herstellen</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation>Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Redo the last change undone</source>
        <translation>Die zuletzt rückgängig gemachte Änderung wiederherstellen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles aus&amp;wählen</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>Select the whole text</source>
        <translation>Den gesamten Text auswählen</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>Find text in the document</source>
        <translation>Text im Dokument suchen</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>Wei&amp;tersuchen</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>Find the next match</source>
        <translation>Den nächsten Treffer suchen</translation>
    </message>
    <message>
        <source>Find Pre&amp;vious</source>
        <translation>&amp;Vorheriges suchen</translation>
    </message>
    <message>
        <source>Shift+F3</source>
        <translation>Shift+F3</translation>
    </message>
    <message>
        <source>Find the previous match</source>
        <translation>Den vorherigen Treffer suchen</translation>
    </message>
    <message>
        <source>R&amp;eplace...</source>
        <translation>Erset&amp;zen...</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Replace text in the document</source>
        <translation>Text im Dokument ersetzen</translation>
    </message>
    <message>
        <source>&amp;Go to Line...</source>
        <translation>&amp;Gehe zu Zeile...</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Move the cursor to a line</source>
        <translation>Den Cursor in eine bestimmte Zeile setzen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Show the application&apos;s About box</source>
        <translation>Informationen über die Anwendung anzeigen</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>Über &amp;Qt</translation>
    </message>
    <message>
        <source>Show the Qt library&apos;s About box</source>
        <translation>Informationen über die Qt-Bibliothek anzeigen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; is not as it was; what was typed in it is recovered here, piece by piece</source>
        <translation>Die Datei „%1“ ist nicht mehr, wie sie war; was darin eingegeben wurde, ist hier Stück für Stück wiederhergestellt</translation>
    </message>
    <message>
        <source>Unsaved changes recovered</source>
        <translation>Ungespeicherte Änderungen wiederhergestellt</translation>
    </message>
    <message numerus="yes">
        <source>%n more unsaved documents will be offered at the next starts</source>
        <translation>
            <numerusform>%n weiteres ungespeichertes Dokument wird beim nächsten Start angeboten</numerusform>
            <numerusform>%n weitere ungespeicherte Dokumente werden bei den nächsten Starts angeboten</numerusform>
        </translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; was changed on disk by another program. Overwrite it with your text?</source>
        <translation>Die Datei „%1“ wurde von einem anderen Programm auf dem Datenträger geändert. Möchten Sie sie mit Ihrem Text überschreiben?</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; was changed on disk by another program. Reload it and discard your unsaved changes?</source>
        <translation>Die Datei „%1“ wurde von einem anderen Programm auf dem Datenträger geändert. Möchten Sie sie neu laden und Ihre ungespeicherten Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; was changed on disk by another program. Reload it?</source>
        <translation>Die Datei „%1“ wurde von einem anderen Programm auf dem Datenträger geändert. Möchten Sie sie neu laden?</translation>
    </message>
    <message>
        <source>The encoding %1 cannot hold &apos;%2&apos; (line %3). Save the file as UTF-8 instead?</source>
        <translation>Die Kodierung %1 kann „%2“ (Zeile %3) nicht darstellen. Möchten Sie die Datei stattdessen als UTF-8 speichern?</translation>
    </message>
    <message>
        <source>another program is writing it</source>
        <translation>ein anderes Programm schreibt gerade hinein</translation>
    </message>
    <message>
        <source>an interrupted save left its old contents in &apos;%1&apos;</source>
        <translation>ein abgebrochenes Speichern hat ihren alten Inhalt in „%1“ hinterlassen</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>Ü&amp;berschreiben</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Keep</source>
        <translation>&amp;Behalten</translation>
    </message>
    <message>
        <source>Save as &amp;UTF-8</source>
        <translation>Als &amp;UTF-8 speichern</translation>
    </message>
    <message>
        <source>Resize the window</source>
        <translation>Fenstergröße ändern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Waiting for the save of %1 to finish</source>
        <translation>Warten, bis das Speichern von %1 abgeschlossen ist</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>Loading %1… %2%</source>
        <translation>%1 wird geladen… %2 %</translation>
    </message>
    <message>
        <source>Loading %1 cancelled</source>
        <translation>Laden von %1 abgebrochen</translation>
    </message>
    <message>
        <source>%1 (%2 once the file is read)</source>
        <translation>%1 (%2, sobald die Datei gelesen ist)</translation>
    </message>
    <message>
        <source>saving</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>NoticeArea</name>
    <message>
        <source>Notice</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close the notice</source>
        <translation>Den Hinweis schließen</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>Recovery</name>
    <message>
        <source>Folivant was not closed properly. Unsaved changes to &apos;%1&apos; from %2 can be recovered.</source>
        <translation>Folivant wurde nicht ordnungsgemäß beendet. Ungespeicherte Änderungen an „%1“ vom %2 können wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>The file was changed on disk since then; Recover gives back your text as it was, not the file&apos;s new text.</source>
        <translation>Die Datei wurde seitdem auf dem Datenträger geändert; „Wiederherstellen“ stellt Ihren Text so wieder her, wie er war, nicht den neuen Text der Datei.</translation>
    </message>
    <message>
        <source>Folivant</source>
        <translation>Folivant</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is already open in another Folivant window (process %2).</source>
        <translation>„%1“ ist bereits in einem anderen Folivant-Fenster geöffnet (Prozess %2).</translation>
    </message>
    <message>
        <source>The recovery data &apos;%1&apos; could not be read; it was set aside as &apos;%2&apos;.</source>
        <translation>Die Wiederherstellungsdaten „%1“ konnten nicht gelesen werden; sie wurden als „%2“ beiseitegelegt.</translation>
    </message>
    <message>
        <source>&amp;Recover</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Open &amp;Without Recovering</source>
        <translation>&amp;Ohne Wiederherstellen öffnen</translation>
    </message>
    <message>
        <source>&amp;Open Anyway</source>
        <translation>Trotzdem ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>TextEncoding</name>
    <message>
        <source>The file holds %1 bytes, more than the editor can convert</source>
        <translation>Die Datei umfasst %1 Bytes, mehr als der Editor umwandeln kann</translation>
    </message>
    <message>
        <source>The editor knows no encoding %1</source>
        <translation>Der Editor kennt die Kodierung %1 nicht</translation>
    </message>
    <message>
        <source>The file is not valid %1 text</source>
        <translation>Die Datei ist kein gültiger %1-Text</translation>
    </message>
    <message>
        <source>The file&apos;s %1 text would not be written back as it is</source>
        <translation>Der %1-Text der Datei ließe sich nicht unverändert zurückschreiben</translation>
    </message>
    <message>
        <source>The text could not be converted to %1</source>
        <translation>Der Text konnte nicht in %1 umgewandelt werden</translation>
    </message>
</context>
</TS>
