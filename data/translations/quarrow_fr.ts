<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>FailureMessage</name>
    <message>
        <source>\\%1\ is Windows&apos; form of a local path, not a network address</source>
        <translation>\\%1\ est la forme Windows d&apos;un chemin local, pas une adresse réseau</translation>
    </message>
    <message>
        <source>the server name is %1 characters long; a server name has at most %2</source>
        <translation>le nom de serveur compte %1 caractères ; un nom de serveur en compte au plus %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server name: it holds a character no server name can</source>
        <translation>« %1 » n&apos;est pas un nom de serveur : il contient un caractère qu&apos;aucun nom de serveur ne peut contenir</translation>
    </message>
    <message>
        <source>%1 is not an IPv4 address: that is four numbers from 0 to 255</source>
        <translation>%1 n&apos;est pas une adresse IPv4 : celle-ci est faite de quatre nombres de 0 à 255</translation>
    </message>
    <message>
        <source>%1: IPv6 addresses cannot be reached here; type the server&apos;s name or its IPv4 address</source>
        <translation>%1 : les adresses IPv6 ne peuvent pas être jointes ici ; tapez le nom du serveur ou son adresse IPv4</translation>
    </message>
    <message>
        <source>%1: the port after &apos;:&apos; must be a number from 1 to 65535</source>
        <translation>%1 : le port après « : » doit être un nombre de 1 à 65535</translation>
    </message>
    <message>
        <source>a network address cannot hold a &quot;%1&quot; level; type the path without it</source>
        <translation>une adresse réseau ne peut pas contenir de niveau « %1 » ; tapez le chemin sans lui</translation>
    </message>
    <message>
        <source>%1 is the server&apos;s channel for remote calls, not a share with files</source>
        <translation>%1 est le canal du serveur pour les appels distants, pas un partage de fichiers</translation>
    </message>
</context>
<context>
    <name>ColumnHeading</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Modifié</translation>
    </message>
</context>
<context>
    <name>ItemActions</name>
    <message>
        <source>No file manager could open the folder of %1</source>
        <translation>Aucun gestionnaire de fichiers n&apos;a pu ouvrir le dossier de %1</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>Open the file with its default application</source>
        <translation>Ouvrir le fichier avec son application par défaut</translation>
    </message>
    <message>
        <source>Show the contents of this item</source>
        <translation>Afficher le contenu de cet élément</translation>
    </message>
    <message>
        <source>Open Containing &amp;Folder</source>
        <translation>Ouvrir le &amp;dossier parent</translation>
    </message>
    <message>
        <source>Show this item in its folder in the file manager</source>
        <translation>Montrer cet élément dans son dossier, dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Copy &amp;Path</source>
        <translation>Copier le &amp;chemin</translation>
    </message>
    <message>
        <source>Copy the full path of this item to the clipboard</source>
        <translation>Copier le chemin complet de cet élément dans le presse-papiers</translation>
    </message>
    <message>
        <source>Copy &amp;Name</source>
        <translation>Copier le &amp;nom</translation>
    </message>
    <message>
        <source>Copy the name of this item to the clipboard</source>
        <translation>Copier le nom de cet élément dans le presse-papiers</translation>
    </message>
</context>
<context>
    <name>KeyringLogins</name>
    <message>
        <source>The desktop&apos;s keyring did not answer in time.</source>
        <translation>Le trousseau du bureau n&apos;a pas répondu à temps.</translation>
    </message>
    <message>
        <source>The desktop&apos;s keyring cannot be used: %1</source>
        <translation>Le trousseau du bureau ne peut pas être utilisé : %1</translation>
    </message>
</context>
<context>
    <name>NodeName</name>
    <message>
        <source>Desktop</source>
        <translation>Bureau</translation>
    </message>
    <message>
        <source>My Documents</source>
        <translation>Mes documents</translation>
    </message>
    <message>
        <source>Work Area</source>
        <translation>Espace de travail</translation>
    </message>
    <message>
        <source>Network Neighborhood</source>
        <translation>Voisinage réseau</translation>
    </message>
    <message>
        <source>All Network</source>
        <translation>Tout le réseau</translation>
    </message>
    <message>
        <source>Windows Network</source>
        <translation>Réseau Windows</translation>
    </message>
</context>
<context>
    <name>NodeTime</name>
    <message>
        <source>Invalid date</source>
        <translation>Date invalide</translation>
    </message>
</context>
<context>
    <name>NodeType</name>
    <message>
        <source>WorkArea</source>
        <translation>Espace de travail</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>NetNeighborhood</source>
        <translation>Voisinage réseau</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>NetProtocol</source>
        <translation>Protocole réseau</translation>
    </message>
    <message>
        <source>NetDirectory</source>
        <translation>Annuaire réseau</translation>
    </message>
    <message>
        <source>NetShare</source>
        <translation>Partage réseau</translation>
    </message>
    <message>
        <source>Domain</source>
        <translation>Domaine</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Serveur</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Partage</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>SelectedDirectory</source>
        <translation>Dossier sélectionné</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
</context>
<context>
    <name>ProgramArguments</name>
    <message>
        <source>Qt: the platform plugin (xcb, wayland, offscreen).</source>
        <translation>Qt : le module de plateforme (xcb, wayland, offscreen).</translation>
    </message>
    <message>
        <source>Qt: where to look for platform plugins.</source>
        <translation>Qt : où chercher les modules de plateforme.</translation>
    </message>
    <message>
        <source>Qt: the platform theme.</source>
        <translation>Qt : le thème de la plateforme.</translation>
    </message>
    <message>
        <source>Qt: an input plugin to load.</source>
        <translation>Qt : un module d&apos;entrée à charger.</translation>
    </message>
    <message>
        <source>Qt: the X display to use.</source>
        <translation>Qt : l&apos;affichage X à utiliser.</translation>
    </message>
    <message>
        <source>Qt: the main window&apos;s geometry on X.</source>
        <translation>Qt : la géométrie de la fenêtre principale sous X.</translation>
    </message>
    <message>
        <source>Qt: the main window&apos;s geometry.</source>
        <translation>Qt : la géométrie de la fenêtre principale.</translation>
    </message>
    <message>
        <source>Qt: the window icon.</source>
        <translation>Qt : l&apos;icône de la fenêtre.</translation>
    </message>
    <message>
        <source>Qt: the window title.</source>
        <translation>Qt : le titre de la fenêtre.</translation>
    </message>
    <message>
        <source>Qt: restore an earlier session.</source>
        <translation>Qt : restaurer une session antérieure.</translation>
    </message>
    <message>
        <source>Qt: the widget style.</source>
        <translation>Qt : le style des widgets.</translation>
    </message>
    <message>
        <source>Qt: a style sheet to apply.</source>
        <translation>Qt : une feuille de style à appliquer.</translation>
    </message>
    <message>
        <source>Qt: lay the window out right to left.</source>
        <translation>Qt : disposer la fenêtre de droite à gauche.</translation>
    </message>
    <message>
        <source>Qt: count the widgets left at exit.</source>
        <translation>Qt : compter les widgets restants à la sortie.</translation>
    </message>
    <message>
        <source>cannot open the window: no display answers (run it in a desktop session, where DISPLAY or WAYLAND_DISPLAY is set)</source>
        <translation>impossible d&apos;ouvrir la fenêtre : aucun affichage ne répond (lancez-le dans une session de bureau, où DISPLAY ou WAYLAND_DISPLAY est défini)</translation>
    </message>
    <message>
        <source>Browse local disks and the SMB network in one tree, and find files in them.</source>
        <translation>Parcourir les disques locaux et le réseau SMB dans un seul arbre, et y trouver des fichiers.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Affiche cette aide et quitte.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Affiche la version et quitte.</translation>
    </message>
    <message>
        <source>address</source>
        <translation>adresse</translation>
    </message>
    <message>
        <source>The place to show: a local path, //server/share/folder, \\server\share, smb://server/share or a name of the Desktop.</source>
        <translation>L&apos;endroit à afficher : un chemin local, //serveur/partage/dossier, \\serveur\partage, smb://serveur/partage ou un nom du Bureau.</translation>
    </message>
    <message>
        <source>[address]</source>
        <translation>[adresse]</translation>
    </message>
    <message>
        <source>Try &apos;quarrow --help&apos; for more information.
</source>
        <translation>Essayez « quarrow --help » pour plus d&apos;informations.
</translation>
    </message>
    <message>
        <source>name[:options]</source>
        <translation>nom[:options]</translation>
    </message>
    <message>
        <source>path</source>
        <translation>chemin</translation>
    </message>
    <message>
        <source>theme</source>
        <translation>thème</translation>
    </message>
    <message>
        <source>plugin</source>
        <translation>module</translation>
    </message>
    <message>
        <source>host:screen</source>
        <translation>hôte:écran</translation>
    </message>
    <message>
        <source>geometry</source>
        <translation>géométrie</translation>
    </message>
    <message>
        <source>icon</source>
        <translation>icône</translation>
    </message>
    <message>
        <source>title</source>
        <translation>titre</translation>
    </message>
    <message>
        <source>session</source>
        <translation>session</translation>
    </message>
    <message>
        <source>style</source>
        <translation>style</translation>
    </message>
    <message>
        <source>file</source>
        <translation>fichier</translation>
    </message>
</context>
<context>
    <name>RunEndText</name>
    <message>
        <source>1 file</source>
        <translation>1 fichier</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 fichiers</translation>
    </message>
    <message>
        <source>Disk usage stopped — %1, %2</source>
        <translation>Utilisation du disque arrêtée — %1, %2</translation>
    </message>
    <message>
        <source>Disk usage complete — %1, %2</source>
        <translation>Utilisation du disque terminée — %1, %2</translation>
    </message>
    <message>
        <source>1 file found</source>
        <translation>1 fichier trouvé</translation>
    </message>
    <message>
        <source>%1 files found</source>
        <translation>%1 fichiers trouvés</translation>
    </message>
    <message>
        <source>Search stopped — %1</source>
        <translation>Recherche arrêtée — %1</translation>
    </message>
    <message>
        <source>Search complete — %1</source>
        <translation>Recherche terminée — %1</translation>
    </message>
</context>
<context>
    <name>quarrow::AboutDialog</name>
    <message>
        <source>About Quarrow</source>
        <translation>À propos de Quarrow</translation>
    </message>
    <message>
        <source>Quarrow version %1</source>
        <translation>Quarrow version %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quarrow::CAddressBar</name>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
</context>
<context>
    <name>quarrow::CFindFilesDlg</name>
    <message>
        <source>Regular &amp;expression</source>
        <translation>&amp;Expression régulière</translation>
    </message>
    <message>
        <source>Expand result &amp;when found</source>
        <translation>Développer le résultat &amp;quand il est trouvé</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>Respecter la &amp;casse</translation>
    </message>
    <message>
        <source>Find Files</source>
        <translation>Rechercher des fichiers</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Rechercher</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Type the names to find, for instance *.txt.</source>
        <translation>Tapez les noms à rechercher, par exemple *.txt.</translation>
    </message>
    <message>
        <source>This pattern cannot be used: %1</source>
        <translation>Ce modèle ne peut pas être utilisé : %1</translation>
    </message>
</context>
<context>
    <name>quarrow::CLeftView</name>
    <message>
        <source>&amp;Expand</source>
        <translation>&amp;Développer</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Listing…</source>
        <translation>Lecture en cours…</translation>
    </message>
    <message>
        <source>Listing cancelled</source>
        <translation>Lecture annulée</translation>
    </message>
</context>
<context>
    <name>quarrow::CMainFrame</name>
    <message>
        <source>The catalog did not answer in time; this run walks</source>
        <translation>Le catalogue n&apos;a pas répondu à temps ; les dossiers sont parcourus</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Lookup cancelled</source>
        <translation>Recherche de l&apos;adresse annulée</translation>
    </message>
    <message>
        <source>Looking up %1…</source>
        <translation>Recherche de %1…</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>&amp;New	Ctlr+N</source>
        <translation>&amp;Nouveau	Ctrl+N</translation>
    </message>
    <message>
        <source>Erase the search result
New</source>
        <translation>Effacer le résultat de la recherche
Nouveau</translation>
    </message>
    <message>
        <source>&amp;Save...	Ctlr+S</source>
        <translation>&amp;Enregistrer...	Ctrl+S</translation>
    </message>
    <message>
        <source>Save the search result in a text file
Save</source>
        <translation>Enregistrer le résultat de la recherche dans un fichier texte
Enregistrer</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Expand</source>
        <translation>&amp;Développer</translation>
    </message>
    <message>
        <source>&amp;Launch Explorer</source>
        <translation>&amp;Lancer l&apos;explorateur</translation>
    </message>
    <message>
        <source>&amp;Find From...</source>
        <translation>&amp;Rechercher à partir de...</translation>
    </message>
    <message>
        <source>Find from a tree node
Find From</source>
        <translation>Rechercher à partir d&apos;un nœud de l&apos;arbre
Rechercher à partir de</translation>
    </message>
    <message>
        <source>&amp;Pause Finding</source>
        <translation>Sus&amp;pendre la recherche</translation>
    </message>
    <message>
        <source>Pause finding
Pause Finding</source>
        <translation>Suspendre la recherche
Suspendre la recherche</translation>
    </message>
    <message>
        <source>&amp;Stop Finding</source>
        <translation>&amp;Arrêter la recherche</translation>
    </message>
    <message>
        <source>Stop finding
Stop Finding</source>
        <translation>Arrêter la recherche
Arrêter la recherche</translation>
    </message>
    <message>
        <source>&amp;Manage Thread...</source>
        <translation>&amp;Gérer les threads...</translation>
    </message>
    <message>
        <source>Disk &amp;Usage</source>
        <translation>&amp;Utilisation du disque</translation>
    </message>
    <message>
        <source>E&amp;xpand All</source>
        <translation>&amp;Tout développer</translation>
    </message>
    <message>
        <source>&amp;Collapse All</source>
        <translation>Tout réduir&amp;e</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>Options
Options</source>
        <translation>Options
Options</translation>
    </message>
    <message>
        <source>&amp;Tool Bar</source>
        <translation>&amp;Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Show or hide the toolbar
Toggle ToolBar</source>
        <translation>Afficher ou masquer la barre d&apos;outils
Barre d&apos;outils</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>Barre d&apos;é&amp;tat</translation>
    </message>
    <message>
        <source>Show or hide the status bar
Toggle StatusBar</source>
        <translation>Afficher ou masquer la barre d&apos;état
Barre d&apos;état</translation>
    </message>
    <message>
        <source>&amp;Output Panel</source>
        <translation>&amp;Panneau de sortie</translation>
    </message>
    <message>
        <source>Show or hide the output panel
Toggle output panel</source>
        <translation>Afficher ou masquer le panneau de sortie
Panneau de sortie</translation>
    </message>
    <message>
        <source>&amp;About Quarrow...</source>
        <translation>À &amp;propos de Quarrow...</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>
Small Icons</source>
        <translation>
Petites icônes</translation>
    </message>
    <message>
        <source>
Large Icons</source>
        <translation>
Grandes icônes</translation>
    </message>
    <message>
        <source>
List</source>
        <translation>
Liste</translation>
    </message>
    <message>
        <source>
Details</source>
        <translation>
Détails</translation>
    </message>
    <message>
        <source>Launch &amp;Explorer</source>
        <translation>Lancer l&apos;&amp;explorateur</translation>
    </message>
    <message>
        <source>Find From</source>
        <translation>Rechercher à partir de</translation>
    </message>
    <message>
        <source>Stop Finding</source>
        <translation>Arrêter la recherche</translation>
    </message>
    <message>
        <source>Disk Usage</source>
        <translation>Utilisation du disque</translation>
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
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>Tool Bar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>MAJ</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation>DEF</translation>
    </message>
    <message>
        <source>The file manager could not open %1</source>
        <translation>Le gestionnaire de fichiers n&apos;a pas pu ouvrir %1</translation>
    </message>
    <message>
        <source>Skipped places...</source>
        <translation>Emplacements ignorés...</translation>
    </message>
    <message>
        <source>List the places the last search could not read</source>
        <translation>Lister les emplacements que la dernière recherche n&apos;a pas pu lire</translation>
    </message>
    <message>
        <source>Prepare data to search</source>
        <translation>Préparation des données de la recherche</translation>
    </message>
    <message>
        <source>Search starting</source>
        <translation>Début de la recherche</translation>
    </message>
    <message>
        <source>Search complete</source>
        <translation>Recherche terminée</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Fichiers texte (*.txt)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>1 saved path holds a line break, which the saved list cannot show unambiguously</source>
        <translation>1 chemin enregistré contient un saut de ligne, que la liste enregistrée ne peut pas montrer sans ambiguïté</translation>
    </message>
    <message>
        <source>%1 saved paths hold a line break, which the saved list cannot show unambiguously</source>
        <translation>%1 chemins enregistrés contiennent un saut de ligne, que la liste enregistrée ne peut pas montrer sans ambiguïté</translation>
    </message>
    <message>
        <source>&amp;Treemap</source>
        <translation>Carte &amp;proportionnelle</translation>
    </message>
    <message>
        <source>Show the search results as a treemap</source>
        <translation>Afficher les résultats de la recherche en carte proportionnelle</translation>
    </message>
    <message>
        <source>Quarrow &amp;Help</source>
        <translation>&amp;Aide de Quarrow</translation>
    </message>
    <message>
        <source>Show how to use the program
Help</source>
        <translation>Montrer comment utiliser le programme
Aide</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1 ; %2</translation>
    </message>
    <message>
        <source>No place is indexed: add places in Options.</source>
        <translation>Aucun lieu n&apos;est indexé : ajoutez des lieux dans Options.</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Recherche</translation>
    </message>
</context>
<context>
    <name>quarrow::CNodeDlg</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Pass This Node</source>
        <translation>Passer ce nœud</translation>
    </message>
    <message>
        <source>Manage the searchs associated to the threads</source>
        <translation>Gérer les recherches associées aux threads</translation>
    </message>
    <message>
        <source>Node Name</source>
        <translation>Nom du nœud</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Thread</source>
        <translation>Thread</translation>
    </message>
    <message>
        <source>Workers</source>
        <translation>Auxiliaires</translation>
    </message>
    <message>
        <source>Unsearched</source>
        <translation>Non parcouru</translation>
    </message>
    <message>
        <source>Searching</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>Passé</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>From the catalog, verified %1</source>
        <translation>Tiré du catalogue, vérifié à %1</translation>
    </message>
</context>
<context>
    <name>quarrow::COptionsDlg</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Number of threads</source>
        <translation>Nombre de threads</translation>
    </message>
    <message>
        <source>Nesting limit (levels)</source>
        <translation>Limite d&apos;imbrication (niveaux)</translation>
    </message>
    <message>
        <source>Listing limit (entries)</source>
        <translation>Limite par dossier (entrées)</translation>
    </message>
    <message>
        <source>Disk Usage counts the space &amp;allocated on disk</source>
        <translation>Utilisation du disque compte l&apos;espace &amp;alloué sur le disque</translation>
    </message>
    <message>
        <source>A sparse file then counts only what it holds; otherwise every file counts its apparent size</source>
        <translation>Un fichier creux ne compte alors que ce qu&apos;il contient ; sinon chaque fichier compte sa taille apparente</translation>
    </message>
    <message>
        <source>Timeout (seconds)</source>
        <translation>Délai (secondes)</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Recherche</translation>
    </message>
    <message>
        <source>Catalog</source>
        <translation>Catalogue</translation>
    </message>
</context>
<context>
    <name>quarrow::COutputBar</name>
    <message>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>S&amp;kipped Places...</source>
        <translation>Emplacements i&amp;gnorés...</translation>
    </message>
    <message>
        <source>List the places the last search could not read</source>
        <translation>Lister les emplacements que la dernière recherche n&apos;a pas pu lire</translation>
    </message>
    <message>
        <source>&amp;Expand All</source>
        <translation>&amp;Tout développer</translation>
    </message>
    <message>
        <source>&amp;Collapse All</source>
        <translation>Tout &amp;réduire</translation>
    </message>
    <message>
        <source>&amp;Treemap</source>
        <translation>Carte &amp;proportionnelle</translation>
    </message>
    <message>
        <source>No application could open %1</source>
        <translation>Aucune application n&apos;a pu ouvrir %1</translation>
    </message>
</context>
<context>
    <name>quarrow::CQuarrowView</name>
    <message>
        <source>Listing…</source>
        <translation>Lecture en cours…</translation>
    </message>
    <message>
        <source>Listing cancelled</source>
        <translation>Lecture annulée</translation>
    </message>
    <message>
        <source>No application could open %1</source>
        <translation>Aucune application n&apos;a pu ouvrir %1</translation>
    </message>
</context>
<context>
    <name>quarrow::CatalogPage</name>
    <message>
        <source>Read the selected places again, whole; a server that refuses the login asks for one, as browsing it does</source>
        <translation>Relire entièrement les endroits choisis ; un serveur qui refuse l&apos;identifiant en demande un, comme quand on le parcourt</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Jamais</translation>
    </message>
    <message>
        <source>Reading: %1 folders so far</source>
        <translation>Lecture : %1 dossiers jusqu&apos;ici</translation>
    </message>
    <message>
        <source>Waiting to be read</source>
        <translation>En attente de lecture</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Tenu à jour</translation>
    </message>
    <message>
        <source>Not live: %1</source>
        <translation>Non tenu à jour : %1</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ajouter</translation>
    </message>
    <message>
        <source>Add &amp;Folder...</source>
        <translation>Ajouter un &amp;dossier...</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Retirer</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>&amp;Mettre à jour</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Lieu</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Last Full Read</source>
        <translation>Dernière lecture complète</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>A folder, or an address such as //server/share</source>
        <translation>Un dossier, ou une adresse telle que //serveur/partage</translation>
    </message>
    <message>
        <source>Check live places every (minutes)</source>
        <translation>Vérifier les lieux tenus à jour toutes les (minutes)</translation>
    </message>
    <message>
        <source>Catalog size limit (MiB)</source>
        <translation>Taille maximale du catalogue (Mio)</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ajouter un dossier</translation>
    </message>
</context>
<context>
    <name>quarrow::DesktopSession</name>
    <message>
        <source>The login for %1 is kept for this session only: %2</source>
        <translation>L&apos;identification pour %1 n&apos;est gardée que pour cette session : %2</translation>
    </message>
</context>
<context>
    <name>quarrow::HelpDialog</name>
    <message>
        <source>Quarrow Help</source>
        <translation>Aide de Quarrow</translation>
    </message>
    <message>
        <source>Browsing</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>The tree on the left holds the Desktop: Work Area with the drives, My Documents, Network Neighborhood with the servers found on the network, and All Network. The list on the right shows the children of the node selected in the tree.</source>
        <translation>L&apos;arbre de gauche contient le Bureau : l&apos;Espace de travail avec les lecteurs, Mes documents, le Voisinage réseau avec les serveurs trouvés sur le réseau, et Tout le réseau. La liste de droite montre les enfants du nœud choisi dans l&apos;arbre.</translation>
    </message>
    <message>
        <source>The address bar takes a local path, a network address such as //server/share/folder, \\server\share or smb://server/share, or a name of the Desktop. A server that refuses a guest asks for a login, which the keyring can keep.</source>
        <translation>La barre d&apos;adresse accepte un chemin local, une adresse réseau comme //serveur/partage/dossier, \\serveur\partage ou smb://serveur/partage, ou un nom du Bureau. Un serveur qui refuse un invité demande un identifiant, que le trousseau peut garder.</translation>
    </message>
    <message>
        <source>Finding files</source>
        <translation>Trouver des fichiers</translation>
    </message>
    <message>
        <source>Select any number of nodes in the tree and choose Edit &gt; Find From (Ctrl+F): the names are matched by wildcards (*.txt) or by a regular expression. The results gather in the Output panel, under the folders that hold them; Disk Usage measures the first selected node the same way.</source>
        <translation>Choisissez autant de nœuds que voulu dans l&apos;arbre puis Édition &gt; Rechercher à partir de (Ctrl+F) : les noms sont comparés par caractères génériques (*.txt) ou par une expression régulière. Les résultats se rassemblent dans le panneau Sortie, sous les dossiers qui les contiennent ; Utilisation du disque mesure de la même façon le premier nœud choisi.</translation>
    </message>
    <message>
        <source>The status bar says how each run ended and how many files it found; Skipped Places lists the folders it could not read. File &gt; Save writes the full path of every file found.</source>
        <translation>La barre d&apos;état dit comment chaque exécution s&apos;est terminée et combien de fichiers elle a trouvés ; Emplacements ignorés liste les dossiers qu&apos;elle n&apos;a pas pu lire. Fichier &gt; Enregistrer écrit le chemin complet de chaque fichier trouvé.</translation>
    </message>
    <message>
        <source>Acting on an item</source>
        <translation>Agir sur un élément</translation>
    </message>
    <message>
        <source>The context menu of an item in the tree, the list or the Output panel offers Open, Open Containing Folder, Copy Path and Copy Name. Items can be dragged to other programs; network items go as smb:// addresses.</source>
        <translation>Le menu contextuel d&apos;un élément de l&apos;arbre, de la liste ou du panneau Sortie propose Ouvrir, Ouvrir le dossier parent, Copier le chemin et Copier le nom. Les éléments peuvent être glissés vers d&apos;autres programmes ; les éléments du réseau partent comme adresses smb://.</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Touches</translation>
    </message>
    <message>
        <source>This help</source>
        <translation>Cette aide</translation>
    </message>
    <message>
        <source>Find From</source>
        <translation>Rechercher à partir de</translation>
    </message>
    <message>
        <source>Erase the search result</source>
        <translation>Effacer le résultat de la recherche</translation>
    </message>
    <message>
        <source>Save the search result</source>
        <translation>Enregistrer le résultat de la recherche</translation>
    </message>
    <message>
        <source>List the shown node again</source>
        <translation>Lister de nouveau le nœud affiché</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <source>Open the selected item</source>
        <translation>Ouvrir l&apos;élément choisi</translation>
    </message>
    <message>
        <source>Backspace, Alt+Up</source>
        <translation>Retour arrière, Alt+Haut</translation>
    </message>
    <message>
        <source>Go to the parent</source>
        <translation>Aller au parent</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Échap</translation>
    </message>
    <message>
        <source>Stop a listing under way; in the Output panel, hide it</source>
        <translation>Arrêter une liste en cours ; dans le panneau Sortie, le masquer</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>The manual page (man quarrow) describes the command line, the environment and the files the program uses.</source>
        <translation>La page de manuel (man quarrow) décrit la ligne de commande, l&apos;environnement et les fichiers qu&apos;utilise le programme.</translation>
    </message>
    <message>
        <source>Search the names of the indexed places</source>
        <translation>Chercher dans les noms des lieux indexés</translation>
    </message>
</context>
<context>
    <name>quarrow::LoginDialog</name>
    <message>
        <source>Login</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>The server %1 refused access. Log in as:</source>
        <translation>Le serveur %1 a refusé l&apos;accès. Se connecter en tant que :</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Utilisateur :</translation>
    </message>
    <message>
        <source>&amp;Domain:</source>
        <translation>&amp;Domaine :</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Mot de passe :</translation>
    </message>
    <message>
        <source>&amp;Remember in the keyring</source>
        <translation>&amp;Mémoriser dans le trousseau</translation>
    </message>
    <message>
        <source>Keeps this login in the desktop&apos;s keyring, so later sessions log in without asking.</source>
        <translation>Garde cette identification dans le trousseau du bureau : les sessions suivantes se connectent sans la demander.</translation>
    </message>
    <message>
        <source>No keyring can keep this login, so it lasts for this session only.
%1</source>
        <translation>Aucun trousseau ne peut garder cette identification : elle ne vaut que pour cette session.
%1</translation>
    </message>
    <message>
        <source>The server %1 refused the password of %2. Log in as:</source>
        <translation>Le serveur %1 a refusé le mot de passe de %2. Se connecter en tant que :</translation>
    </message>
</context>
<context>
    <name>quarrow::QuickSearchBar</name>
    <message>
        <source>Search indexed places</source>
        <translation>Chercher dans les lieux indexés</translation>
    </message>
    <message>
        <source>Search the names of the indexed places as you type (Ctrl+K); Enter shows every result in the Output panel</source>
        <translation>Cherche dans les noms des lieux indexés à mesure de la frappe (Ctrl+K) ; Entrée affiche tous les résultats dans le panneau Sortie</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Expression régulière</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Show every result in the Output panel</source>
        <translation>Afficher tous les résultats dans le panneau Sortie</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>In Folder</source>
        <translation>Dans le dossier</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>This pattern cannot be used: %1</source>
        <translation>Ce modèle ne peut pas être utilisé : %1</translation>
    </message>
    <message>
        <source>No place is indexed: add places in Options.</source>
        <translation>Aucun lieu n&apos;est indexé : ajoutez des lieux dans Options.</translation>
    </message>
    <message>
        <source>%1 files found; the first %2 are listed</source>
        <translation>%1 fichiers trouvés ; les %2 premiers sont listés</translation>
    </message>
    <message>
        <source>Files found: %1</source>
        <translation>Fichiers trouvés : %1</translation>
    </message>
</context>
<context>
    <name>quarrow::SkippedPlacesDialog</name>
    <message>
        <source>Skipped Places</source>
        <translation>Emplacements ignorés</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Emplacement</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Raison</translation>
    </message>
    <message>
        <source>1 folder could not be read</source>
        <translation>1 dossier n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 dossiers n&apos;ont pas pu être lus</translation>
    </message>
    <message>
        <source>Nothing was skipped.</source>
        <translation>Rien n&apos;a été ignoré.</translation>
    </message>
    <message>
        <source> (the first %1 are listed)</source>
        <translation> (les %1 premiers sont listés)</translation>
    </message>
</context>
<context>
    <name>quarrow::TreemapFrame</name>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>&amp;Zoom arrière</translation>
    </message>
    <message>
        <source>Treemap - Quarrow</source>
        <translation>Carte proportionnelle - Quarrow</translation>
    </message>
    <message>
        <source>Show the folder above the one shown</source>
        <translation>Afficher le dossier au-dessus de celui affiché</translation>
    </message>
</context>
<context>
    <name>quarrow::TreemapView</name>
    <message>
        <source>All results</source>
        <translation>Tous les résultats</translation>
    </message>
    <message numerus="yes">
        <source>%n small item(s) in %1</source>
        <translation>
            <numerusform>%n petit élément dans %1</numerusform>
            <numerusform>%n petits éléments dans %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Laying out…</source>
        <translation>Disposition…</translation>
    </message>
    <message>
        <source>No results to show: Disk Usage or Find From fills the treemap.</source>
        <translation>Aucun résultat à afficher : Utilisation du disque ou Rechercher à partir de remplit la carte.</translation>
    </message>
</context>
</TS>
