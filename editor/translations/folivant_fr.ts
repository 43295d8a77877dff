<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CursorPositionLabel</name>
    <message>
        <source>Ln %1, Col %2</source>
        <translation>Ligne %1, colonne %2</translation>
    </message>
    <message>
        <source>The line and column of the cursor</source>
        <translation>La ligne et la colonne du curseur</translation>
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
        <translation>Éditeur de texte</translation>
    </message>
    <message>
        <source>Edit plain-text files</source>
        <comment>Comment</comment>
        <translation>Modifier des fichiers de texte brut</translation>
    </message>
    <message>
        <source>text;editor;plain;notepad;encoding;</source>
        <comment>Keywords</comment>
        <translation>texte;éditeur;brut;bloc-notes;encodage;</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>Mixed</source>
        <translation>Mixtes</translation>
    </message>
    <message>
        <source>The file holds %1 bytes, more than the %2 MiB that the editor opens</source>
        <translation>Le fichier contient %1 octets, plus que les %2 Mio que l&apos;éditeur peut ouvrir</translation>
    </message>
    <message>
        <source>The text holds characters that %1 cannot store</source>
        <translation>Le texte contient des caractères que %1 ne peut pas représenter</translation>
    </message>
    <message>
        <source>the byte 0x%1</source>
        <translation>l&apos;octet 0x%1</translation>
    </message>
</context>
<context>
    <name>DocumentFormatLabels</name>
    <message>
        <source>The encoding the file is read and saved in</source>
        <translation>L&apos;encodage dans lequel le fichier est lu et enregistré</translation>
    </message>
    <message>
        <source>The line ends the file is saved with</source>
        <translation>Les fins de ligne avec lesquelles le fichier est enregistré</translation>
    </message>
</context>
<context>
    <name>DocumentJournal</name>
    <message>
        <source>Unsaved changes are not being kept for recovery: %1</source>
        <translation>Les modifications non enregistrées ne sont pas conservées pour la récupération&#xa0;: %1</translation>
    </message>
    <message>
        <source>The recovery data already in &apos;%1&apos; is neither read nor removed.</source>
        <translation>Les données de récupération déjà présentes dans «&#xa0;%1&#xa0;» ne sont ni lues ni supprimées.</translation>
    </message>
    <message>
        <source>Unsaved changes are not being kept; earlier recovery data is not read</source>
        <translation>Les modifications non enregistrées ne sont pas conservées&#xa0;; les données de récupération antérieures ne sont pas lues</translation>
    </message>
    <message>
        <source>Unsaved changes are not being kept</source>
        <translation>Les modifications non enregistrées ne sont pas conservées</translation>
    </message>
</context>
<context>
    <name>EncodingDialog</name>
    <message>
        <source>Filter</source>
        <translation>Filtrer</translation>
    </message>
    <message>
        <source>Reopen with Encoding</source>
        <translation>Rouvrir avec un encodage</translation>
    </message>
    <message>
        <source>&amp;Reopen</source>
        <translation>&amp;Rouvrir</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>Aperçu&#xa0;:</translation>
    </message>
    <message>
        <source>Save with Encoding</source>
        <translation>Enregistrer avec un encodage</translation>
    </message>
    <message>
        <source>Begin with a &amp;byte-order mark</source>
        <translation>Commencer par un &amp;indicateur d&apos;ordre des octets (BOM)</translation>
    </message>
    <message>
        <source>As each line has it</source>
        <translation>Telles que dans chaque ligne</translation>
    </message>
    <message>
        <source>&amp;Line ends:</source>
        <translation>&amp;Fins de ligne&#xa0;:</translation>
    </message>
    <message>
        <source>Filter the encodings</source>
        <translation>Filtrer les encodages</translation>
    </message>
    <message>
        <source>Encodings</source>
        <translation>Encodages</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>The first lines of the file as the selected encoding reads them</source>
        <translation>Les premières lignes du fichier, lues dans l&apos;encodage sélectionné</translation>
    </message>
    <message>
        <source>Line ends</source>
        <translation>Fins de ligne</translation>
    </message>
</context>
<context>
    <name>EncodingNotice</name>
    <message>
        <source>Reopen in %1</source>
        <translation>Rouvrir en %1</translation>
    </message>
    <message>
        <source>In %1 the first lines read the same.</source>
        <translation>En %1, les premières lignes se lisent de même.</translation>
    </message>
    <message>
        <source>Line %1 in %2: %3</source>
        <translation>Ligne %1 en %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>Reopen in an encoding chosen from the list</source>
        <translation>Rouvrir dans un encodage choisi dans la liste</translation>
    </message>
    <message>
        <source>Choose among all the encodings, with a preview of the text.</source>
        <translation>Choisir parmi tous les encodages, avec un aperçu du texte.</translation>
    </message>
    <message>
        <source>The encoding of this file was guessed: it is read as %1.</source>
        <translation>L&apos;encodage de ce fichier a été deviné&#xa0;: il est lu en %1.</translation>
    </message>
    <message>
        <source>Other Encoding...</source>
        <translation>Autre encodage...</translation>
    </message>
    <message>
        <source>The bytes that are not valid %1 are kept as they are, in red.</source>
        <translation>Les octets qui ne sont pas du %1 valide sont conservés tels quels, en rouge.</translation>
    </message>
    <message>
        <source>If the text looks wrong, reopen the file in another encoding:</source>
        <translation>Si le texte semble faux, rouvrez le fichier dans un autre encodage&#xa0;:</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>cannot create a file in &apos;%1&apos;: %2</source>
        <translation>impossible de créer un fichier dans «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it leads through a symbolic link owned by another user</source>
        <translation>le chemin passe par un lien symbolique appartenant à un autre utilisateur</translation>
    </message>
    <message>
        <source>another process is writing it</source>
        <translation>un autre processus est en train d&apos;y écrire</translation>
    </message>
    <message>
        <source>an interrupted write left its old contents in &apos;%1&apos;</source>
        <translation>une écriture interrompue a laissé son ancien contenu dans «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>The file is too large (%1 bytes; the limit is %2)</source>
        <translation>Le fichier est trop volumineux (%1 octets&#xa0;; la limite est de %2)</translation>
    </message>
    <message>
        <source>The file grew past the limit of %1 bytes</source>
        <translation>Le fichier a grossi au-delà de la limite de %1 octets</translation>
    </message>
    <message>
        <source>cannot read the file&apos;s status: %1</source>
        <translation>impossible de lire l&apos;état du fichier&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot keep the owner: %1</source>
        <translation>impossible de conserver le propriétaire&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot keep the permissions: %1</source>
        <translation>impossible de conserver les droits d&apos;accès&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot list the extended attributes: %1</source>
        <translation>impossible de lister les attributs étendus&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot remove an inherited extended attribute: %1</source>
        <translation>impossible de supprimer un attribut étendu hérité&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot read an extended attribute: %1</source>
        <translation>impossible de lire un attribut étendu&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot keep an extended attribute: %1</source>
        <translation>impossible de conserver un attribut étendu&#xa0;: %1</translation>
    </message>
    <message>
        <source>cannot keep the permissions: writing would take away its set-user-ID bit, which only its owner can set again</source>
        <translation>impossible de conserver les droits d&apos;accès&#xa0;: l&apos;écriture lui retirerait son bit set-user-ID, que seul son propriétaire peut remettre</translation>
    </message>
    <message>
        <source>cannot keep the permissions: writing would take away its set-group-ID bit, which only its owner, as a member of its group, can set again</source>
        <translation>impossible de conserver les droits d&apos;accès&#xa0;: l&apos;écriture lui retirerait son bit set-group-ID, que seul son propriétaire, en tant que membre de son groupe, peut remettre</translation>
    </message>
    <message>
        <source>cannot keep the permissions: writing would take away its file capabilities, which only a process with CAP_SETFCAP can set again</source>
        <translation>impossible de conserver les droits d&apos;accès&#xa0;: l&apos;écriture lui retirerait ses capacités de fichier, que seul un processus disposant de CAP_SETFCAP peut remettre</translation>
    </message>
    <message>
        <source>File not open</source>
        <translation>Fichier non ouvert</translation>
    </message>
    <message>
        <source>The old bytes are kept only before any new ones</source>
        <translation>Les anciens octets ne sont conservés qu&apos;avant tout nouvel octet</translation>
    </message>
    <message>
        <source>The new bytes are published only once they are synced</source>
        <translation>Les nouveaux octets ne sont publiés qu&apos;une fois synchronisés</translation>
    </message>
    <message>
        <source> (the old contents are kept in &apos;%1&apos;)</source>
        <translation> (l&apos;ancien contenu est conservé dans «&#xa0;%1&#xa0;»)</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Rechercher&#xa0;:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Remplacer par&#xa0;:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Tout remplacer</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Respecter la casse</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Mots entiers</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Introuvable</translation>
    </message>
    <message>
        <source>Search wrapped around the start of the document</source>
        <translation>Début du document atteint, recherche poursuivie depuis la fin</translation>
    </message>
    <message>
        <source>Search wrapped around the end of the document</source>
        <translation>Fin du document atteinte, recherche poursuivie depuis le début</translation>
    </message>
    <message>
        <source>Replaced 1 occurrence</source>
        <translation>1 occurrence remplacée</translation>
    </message>
    <message>
        <source>Replaced %1 occurrences</source>
        <translation>%1 occurrences remplacées</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Fermer la barre de recherche</translation>
    </message>
    <message>
        <source>Find the match before the cursor</source>
        <translation>Rechercher l&apos;occurrence avant le curseur</translation>
    </message>
    <message>
        <source>Find the match after the cursor</source>
        <translation>Rechercher l&apos;occurrence après le curseur</translation>
    </message>
    <message>
        <source>Replace the selected match and find the next</source>
        <translation>Remplacer l&apos;occurrence sélectionnée et rechercher la suivante</translation>
    </message>
    <message>
        <source>Replace every match in the document</source>
        <translation>Remplacer toutes les occurrences dans le document</translation>
    </message>
    <message>
        <source>searching</source>
        <translation>recherche</translation>
    </message>
</context>
<context>
    <name>GoToLine</name>
    <message>
        <source>Go to Line</source>
        <translation>Aller à la ligne</translation>
    </message>
    <message>
        <source>Line (1 - %1):</source>
        <translation>Ligne (1 - %1)&#xa0;:</translation>
    </message>
    <message>
        <source>Line (the file is still loading):</source>
        <translation>Ligne (le fichier est encore en cours de chargement)&#xa0;:</translation>
    </message>
    <message>
        <source>going to line %1</source>
        <translation>aller à la ligne %1</translation>
    </message>
</context>
<context>
    <name>JournalFolder</name>
    <message>
        <source>&apos;%1&apos; cannot be opened: %2</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas être ouvert&#xa0;: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an absolute path.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un chemin absolu.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the root folder.</source>
        <translation>«&#xa0;%1&#xa0;» est le dossier racine.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a symbolic link; journals are kept only in a real folder.</source>
        <translation>«&#xa0;%1&#xa0;» est un lien symbolique&#xa0;; les journaux ne sont conservés que dans un vrai dossier.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a symbolic link that belongs to another user.</source>
        <translation>«&#xa0;%1&#xa0;» est un lien symbolique qui appartient à un autre utilisateur.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un dossier.</translation>
    </message>
    <message>
        <source>&apos;%1&apos;, which holds &apos;%2&apos;, belongs to another user.</source>
        <translation>«&#xa0;%1&#xa0;», qui contient «&#xa0;%2&#xa0;», appartient à un autre utilisateur.</translation>
    </message>
    <message>
        <source>Other users may write in &apos;%1&apos;, which holds &apos;%2&apos;.</source>
        <translation>D&apos;autres utilisateurs peuvent écrire dans «&#xa0;%1&#xa0;», qui contient «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>&apos;%1&apos; belongs to another user.</source>
        <translation>«&#xa0;%1&#xa0;» appartient à un autre utilisateur.</translation>
    </message>
</context>
<context>
    <name>KeptBytes</name>
    <message>
        <source>Byte 0x%1, not valid %2 text, kept as it is</source>
        <translation>Octet 0x%1, texte %2 non valide, conservé tel quel</translation>
    </message>
</context>
<context>
    <name>LoadProgress</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>A plain-text editor.</source>
        <translation>Un éditeur de texte brut.</translation>
    </message>
    <message>
        <source>The file to open.</source>
        <translation>Le fichier à ouvrir.</translation>
    </message>
    <message>
        <source>Give one file at most.</source>
        <translation>Indiquez au plus un fichier.</translation>
    </message>
    <message>
        <source>The file name &apos;%1&apos; is not valid UTF-8; rename the file to open it</source>
        <translation>Le nom de fichier «&#xa0;%1&#xa0;» n&apos;est pas de l&apos;UTF-8 valide&#xa0;; renommez le fichier pour pouvoir l&apos;ouvrir</translation>
    </message>
    <message>
        <source>About Folivant</source>
        <translation>À propos de Folivant</translation>
    </message>
    <message>
        <source>The &lt;b&gt;Folivant&lt;/b&gt; example demonstrates how to write modern GUI applications using Qt, with a menu bar, toolbars, and a status bar.</source>
        <translation>L&apos;exemple &lt;b&gt;Folivant&lt;/b&gt; montre comment écrire des applications graphiques modernes avec Qt, dotées d&apos;une barre de menus, de barres d&apos;outils et d&apos;une barre d&apos;état.</translation>
    </message>
    <message>
        <source>Folivant</source>
        <translation>Folivant</translation>
    </message>
    <message>
        <source>The document has been modified.
Do you want to save your changes?</source>
        <translation>Le document a été modifié.
Voulez-vous enregistrer les modifications&#xa0;?</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Impossible de lire le fichier %1&#xa0;:
%2.</translation>
    </message>
    <message numerus="yes">
        <source>%n bytes are not valid %1 and are kept as they are</source>
        <translation>
            <numerusform>%n octet n&apos;est pas du %1 valide et est conservé tel quel</numerusform>
            <numerusform>%n octets ne sont pas du %1 valide et sont conservés tels quels</numerusform>
        </translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Fichier chargé</translation>
    </message>
    <message>
        <source>The file %1 is open as it is:
an interrupted save left its old contents in &apos;%2&apos;.</source>
        <translation>Le fichier %1 est ouvert tel quel&#xa0;:
un enregistrement interrompu a laissé son ancien contenu dans «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Impossible d&apos;écrire le fichier %1&#xa0;:
%2.</translation>
    </message>
    <message>
        <source>File saved</source>
        <translation>Fichier enregistré</translation>
    </message>
    <message>
        <source>File saved, but its folder could not be synced: %1</source>
        <translation>Fichier enregistré, mais son dossier n&apos;a pas pu être synchronisé&#xa0;: %1</translation>
    </message>
    <message>
        <source>; not locked, since its file system gives no locks</source>
        <translation>&#xa0;; non verrouillé, car son système de fichiers ne prend pas en charge les verrous</translation>
    </message>
    <message>
        <source>; removed &apos;%1&apos; left by an interrupted save</source>
        <translation>&#xa0;; «&#xa0;%1&#xa0;», laissé par un enregistrement interrompu, a été supprimé</translation>
    </message>
    <message>
        <source>%1[*] - %2</source>
        <translation>%1[*] - %2</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Create a new file</source>
        <translation>Créer un nouveau fichier</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation>Ouvrir un fichier existant</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save the document to disk</source>
        <translation>Enregistrer le document sur le disque</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>Save the document under a new name</source>
        <translation>Enregistrer le document sous un nouveau nom</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Recharger</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Read the file again from the disk</source>
        <translation>Relire le fichier depuis le disque</translation>
    </message>
    <message>
        <source>Reopen with &amp;Encoding...</source>
        <translation>Rouvrir avec un en&amp;codage...</translation>
    </message>
    <message>
        <source>Read the file again in an encoding you choose</source>
        <translation>Relire le fichier dans l&apos;encodage de votre choix</translation>
    </message>
    <message>
        <source>Save &amp;with Encoding...</source>
        <translation>Enregistrer a&amp;vec un encodage...</translation>
    </message>
    <message>
        <source>Save the document in an encoding, with a byte-order mark and line ends you choose</source>
        <translation>Enregistrer le document dans l&apos;encodage, avec l&apos;indicateur d&apos;ordre des octets et les fins de ligne de votre choix</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation>Quitter l&apos;application</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <source>Ctrl+X</source>
        <translation>Ctrl+X</translation>
    </message>
    <message>
        <source>Cut the current selection&apos;s contents to the clipboard</source>
        <translation>Couper le contenu de la sélection actuelle vers le presse-papiers</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Copy the current selection&apos;s contents to the clipboard</source>
        <translation>Copier le contenu de la sélection actuelle dans le presse-papiers</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>Paste the clipboard&apos;s contents into the current selection</source>
        <translation>Coller le contenu du presse-papiers dans la sélection actuelle</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Undo the last change</source>
        <translation>Annuler la dernière modification</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation>Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Redo the last change undone</source>
        <translation>Rétablir la dernière modification annulée</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>Select the whole text</source>
        <translation>Sélectionner tout le texte</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>Rec&amp;hercher...</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>Find text in the document</source>
        <translation>Rechercher du texte dans le document</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>Rechercher le &amp;suivant</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>Find the next match</source>
        <translation>Rechercher l&apos;occurrence suivante</translation>
    </message>
    <message>
        <source>Find Pre&amp;vious</source>
        <translation>Rechercher le &amp;précédent</translation>
    </message>
    <message>
        <source>Shift+F3</source>
        <translation>Shift+F3</translation>
    </message>
    <message>
        <source>Find the previous match</source>
        <translation>Rechercher l&apos;occurrence précédente</translation>
    </message>
    <message>
        <source>R&amp;eplace...</source>
        <translation>R&amp;emplacer...</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Replace text in the document</source>
        <translation>Remplacer du texte dans le document</translation>
    </message>
    <message>
        <source>&amp;Go to Line...</source>
        <translation>Aller à la &amp;ligne...</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Move the cursor to a line</source>
        <translation>Déplacer le curseur vers une ligne</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>Show the application&apos;s About box</source>
        <translation>Afficher les informations sur l&apos;application</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>À propos de &amp;Qt</translation>
    </message>
    <message>
        <source>Show the Qt library&apos;s About box</source>
        <translation>Afficher les informations sur la bibliothèque Qt</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; is not as it was; what was typed in it is recovered here, piece by piece</source>
        <translation>Le fichier «&#xa0;%1&#xa0;» n&apos;est plus tel qu&apos;il était&#xa0;; ce qui y avait été saisi est récupéré ici, morceau par morceau</translation>
    </message>
    <message>
        <source>Unsaved changes recovered</source>
        <translation>Modifications non enregistrées récupérées</translation>
    </message>
    <message numerus="yes">
        <source>%n more unsaved documents will be offered at the next starts</source>
        <translation>
            <numerusform>%n autre document non enregistré sera proposé au prochain démarrage</numerusform>
            <numerusform>%n autres documents non enregistrés seront proposés aux prochains démarrages</numerusform>
        </translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; was changed on disk by another program. Overwrite it with your text?</source>
        <translation>Le fichier «&#xa0;%1&#xa0;» a été modifié sur le disque par un autre programme. Voulez-vous l&apos;écraser avec votre texte&#xa0;?</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; was changed on disk by another program. Reload it and discard your unsaved changes?</source>
        <translation>Le fichier «&#xa0;%1&#xa0;» a été modifié sur le disque par un autre programme. Voulez-vous le recharger et abandonner vos modifications non enregistrées&#xa0;?</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; was changed on disk by another program. Reload it?</source>
        <translation>Le fichier «&#xa0;%1&#xa0;» a été modifié sur le disque par un autre programme. Voulez-vous le recharger&#xa0;?</translation>
    </message>
    <message>
        <source>The encoding %1 cannot hold &apos;%2&apos; (line %3). Save the file as UTF-8 instead?</source>
        <translation>L&apos;encodage %1 ne peut pas représenter «&#xa0;%2&#xa0;» (ligne %3). Voulez-vous plutôt enregistrer le fichier en UTF-8&#xa0;?</translation>
    </message>
    <message>
        <source>another program is writing it</source>
        <translation>un autre programme est en train d&apos;y écrire</translation>
    </message>
    <message>
        <source>an interrupted save left its old contents in &apos;%1&apos;</source>
        <translation>un enregistrement interrompu a laissé son ancien contenu dans «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>É&amp;craser</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Keep</source>
        <translation>&amp;Conserver</translation>
    </message>
    <message>
        <source>Save as &amp;UTF-8</source>
        <translation>Enregistrer en &amp;UTF-8</translation>
    </message>
    <message>
        <source>Resize the window</source>
        <translation>Redimensionner la fenêtre</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Ne pas enregistrer</translation>
    </message>
    <message>
        <source>Waiting for the save of %1 to finish</source>
        <translation>En attente de la fin de l’enregistrement de %1</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>Enregistrement de %1...</translation>
    </message>
    <message>
        <source>Loading %1… %2%</source>
        <translation>Chargement de %1… %2 %</translation>
    </message>
    <message>
        <source>Loading %1 cancelled</source>
        <translation>Chargement de %1 annulé</translation>
    </message>
    <message>
        <source>%1 (%2 once the file is read)</source>
        <translation>%1 (%2 une fois le fichier lu)</translation>
    </message>
    <message>
        <source>saving</source>
        <translation>enregistrement</translation>
    </message>
</context>
<context>
    <name>NoticeArea</name>
    <message>
        <source>Notice</source>
        <translation>Avis</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Close the notice</source>
        <translation>Fermer l&apos;avis</translation>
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
        <translation>Folivant n&apos;a pas été fermé correctement. Les modifications non enregistrées de «&#xa0;%1&#xa0;» datant du %2 peuvent être récupérées.</translation>
    </message>
    <message>
        <source>The file was changed on disk since then; Recover gives back your text as it was, not the file&apos;s new text.</source>
        <translation>Le fichier a été modifié sur le disque depuis&#xa0;; «&#xa0;Récupérer&#xa0;» rend votre texte tel qu&apos;il était, et non le nouveau texte du fichier.</translation>
    </message>
    <message>
        <source>Folivant</source>
        <translation>Folivant</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is already open in another Folivant window (process %2).</source>
        <translation>«&#xa0;%1&#xa0;» est déjà ouvert dans une autre fenêtre de Folivant (processus %2).</translation>
    </message>
    <message>
        <source>The recovery data &apos;%1&apos; could not be read; it was set aside as &apos;%2&apos;.</source>
        <translation>Les données de récupération «&#xa0;%1&#xa0;» n&apos;ont pas pu être lues&#xa0;; elles ont été mises de côté sous le nom «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>&amp;Recover</source>
        <translation>&amp;Récupérer</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Abandonner</translation>
    </message>
    <message>
        <source>Open &amp;Without Recovering</source>
        <translation>Ouvrir &amp;sans récupérer</translation>
    </message>
    <message>
        <source>&amp;Open Anyway</source>
        <translation>&amp;Ouvrir quand même</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>TextEncoding</name>
    <message>
        <source>The file holds %1 bytes, more than the editor can convert</source>
        <translation>Le fichier contient %1 octets, plus que l&apos;éditeur ne peut en convertir</translation>
    </message>
    <message>
        <source>The editor knows no encoding %1</source>
        <translation>L&apos;éditeur ne connaît pas l&apos;encodage %1</translation>
    </message>
    <message>
        <source>The file is not valid %1 text</source>
        <translation>Le fichier n&apos;est pas du texte %1 valide</translation>
    </message>
    <message>
        <source>The file&apos;s %1 text would not be written back as it is</source>
        <translation>Le texte %1 du fichier ne serait pas réécrit tel quel</translation>
    </message>
    <message>
        <source>The text could not be converted to %1</source>
        <translation>Le texte n&apos;a pas pu être converti en %1</translation>
    </message>
</context>
</TS>
