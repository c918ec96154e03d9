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
    <name>quarrow::AboutDialog</name>
    <message>
        <source>About Quarrow</source>
        <translation>A propos de Quarrow</translation>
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
        <translation>&amp;A propos de Quarrow...</translation>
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
        <translation>&amp;Edition</translation>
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
        <source>Search complete — %1</source>
        <translation>Recherche terminée — %1</translation>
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
        <source>Timeout</source>
        <translation>Délai d&apos;attente</translation>
    </message>
    <message>
        <source>Number of Thread</source>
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
    <message>
        <source>No file manager could open %1</source>
        <translation>Aucun gestionnaire de fichiers n&apos;a pu ouvrir %1</translation>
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
        <source>Open in the &amp;File Manager</source>
        <translation>Ouvrir dans le &amp;gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Open this item&apos;s folder in the file manager</source>
        <translation>Ouvrir le dossier de cet élément dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>&amp;Copy Path</source>
        <translation>&amp;Copier le chemin</translation>
    </message>
    <message>
        <source>Copy the full path of this item to the clipboard</source>
        <translation>Copier le chemin complet de cet élément dans le presse-papiers</translation>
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
