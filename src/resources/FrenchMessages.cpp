// The French words of the engine's and the command line's messages (see resources/Translation.h
// for how entries are written and matched). A new English message is translated by adding its
// entry here, before the general forms at the end.
#include "resources/Translation.h"

#include <iterator>

namespace quarrow {
namespace {

// Pairs of an English message and its French words. A French text keeps its English text's %n
// markers, so the values put in still land in the French words. Where the same words come both
// with ": %1" and alone, the longer form comes first. French spacing puts a space before ':' and
// uses « » for quoted values. The array has static storage, so the table handed out by
// FrenchMessages never outlives it.
constexpr MessageTranslation Entries[] = {
    // Why a listing or lookup failed (platform/FailureText).
    {"The server", "Le serveur"},
    {"Permission denied", "Permission refusée"},
    {"No such folder", "Dossier introuvable"},
    {"No such file or folder", "Fichier ou dossier introuvable"},
    {"Not a folder", "Ce n'est pas un dossier"},
    {"%1 did not answer within %2 s", "%1 n'a pas répondu en %2 s"},
    {"%1 did not answer in time", "%1 n'a pas répondu à temps"},
    {"%1 refused the connection", "%1 a refusé la connexion"},
    {"%1 cannot be reached", "%1 est injoignable"},
    {"The network helper ended unexpectedly while asking %1",
     "L'assistant réseau s'est arrêté inopinément en interrogeant %1"},
    {"The network helper gave a malformed answer about %1",
     "L'assistant réseau a donné une réponse mal formée à propos de %1"},
    {"The network helper could not be started", "L'assistant réseau n'a pas pu être démarré"},
    {"the network is being shut down", "le réseau est en cours d'arrêt"},
    {"The master browser for %1", "L'explorateur principal de %1"},
    {"%1 closed the connection", "%1 a fermé la connexion"},
    {"The network helper was stopped while asking %1 and was ended",
     "L'assistant réseau a été suspendu en interrogeant %1 et a été arrêté"},
    {"Nested more than %1 levels deep: not entered",
     "Imbriqué sur plus de %1 niveaux : non parcouru"},
    {"Holds more than %1 entries: not listed", "Contient plus de %1 entrées : non listé"},

    // Addresses (resources/NodeChain).
    {"empty address", "adresse vide"},
    {"%1: no server named", "%1 : aucun serveur n'est nommé"},

    // Patterns (search/FilePattern), with the regular-expression library's own words.
    {"back-references such as %1 are not supported in file-name patterns",
     "les références arrière comme %1 ne sont pas prises en charge dans les modèles de noms de "
     "fichiers"},
    {"the pattern is too large to match quickly: make it shorter or use smaller repeat counts",
     "le modèle est trop grand pour être comparé rapidement : raccourcissez-le ou réduisez les "
     "nombres de répétitions"},
    {"the pattern is longer than %1 characters", "le modèle dépasse %1 caractères"},
    {"%1 (write \\\\ for a backslash)", "%1 (écrivez \\\\ pour une barre oblique inverse)"},
    {"%1 (counts run from 0 to 1000, smaller first, and repeats inside repeats may multiply to "
     "1000 at most)",
     "%1 (les nombres vont de 0 à 1000, le plus petit d'abord, et des répétitions imbriquées ne "
     "dépassent pas 1000 en tout)"},
    // The library's words come with the part of the pattern they are about, or alone.
    {"unexpected error: %1", "erreur inattendue : %1"},
    {"unexpected error", "erreur inattendue"},
    {"invalid escape sequence: %1", "séquence d'échappement invalide : %1"},
    {"invalid escape sequence", "séquence d'échappement invalide"},
    {"invalid character class: %1", "classe de caractères invalide : %1"},
    {"invalid character class", "classe de caractères invalide"},
    {"invalid character class range: %1", "intervalle de caractères invalide : %1"},
    {"invalid character class range", "intervalle de caractères invalide"},
    {"missing ]: %1", "] manquant : %1"},
    {"missing ]", "] manquant"},
    {"missing ): %1", ") manquante : %1"},
    {"missing )", ") manquante"},
    {"unexpected ): %1", ") inattendue : %1"},
    {"unexpected )", ") inattendue"},
    {"trailing \\: %1", "\\ final : %1"},
    {"trailing \\", "\\ final"},
    {"no argument for repetition operator: %1", "opérateur de répétition sans argument : %1"},
    {"no argument for repetition operator", "opérateur de répétition sans argument"},
    {"invalid repetition size: %1", "nombre de répétitions invalide : %1"},
    {"invalid repetition size", "nombre de répétitions invalide"},
    {"bad repetition operator: %1", "opérateur de répétition incorrect : %1"},
    {"bad repetition operator", "opérateur de répétition incorrect"},
    {"invalid perl operator: %1", "opérateur Perl invalide : %1"},
    {"invalid perl operator", "opérateur Perl invalide"},
    {"invalid UTF-8: %1", "UTF-8 invalide : %1"},
    {"invalid UTF-8", "UTF-8 invalide"},
    {"invalid named capture group: %1", "groupe de capture nommé invalide : %1"},
    {"invalid named capture group", "groupe de capture nommé invalide"},

    // Searches and saved results (search/SearchEngine, search/ResultSaving).
    {"a search is already running", "une recherche est déjà en cours"},
    {"Ready", "Prêt"},
    {"Prepare data to search", "Préparation de la recherche"},
    {"Search starting", "Démarrage de la recherche"},
    {"Search complete", "Recherche terminée"},
    {"no file name was given", "aucun nom de fichier n'a été donné"},
    // Before the general form below: the catalog says why its file was set aside.
    {"it is not a regular file", "ce n'est pas un fichier ordinaire"},
    {"%1 is not a regular file", "%1 n'est pas un fichier ordinaire"},
    {"cannot save the results to %1 (a link to %2): %3",
     "impossible d'enregistrer les résultats dans %1 (un lien vers %2) : %3"},
    {"cannot save the results to %1: %2", "impossible d'enregistrer les résultats dans %1 : %2"},

    // The command line (cli/).
    {"%1 (see quarrow-cli --help)", "%1 (voir quarrow-cli --help)"},
    {"the command line is unusable", "la ligne de commande est inutilisable"},
    {"unknown option '%1'", "option inconnue « %1 »"},
    {"no command given", "aucune commande donnée"},
    {"unknown command '%1'", "commande inconnue « %1 »"},
    {"ls takes exactly one ADDRESS", "ls prend exactement une ADRESSE"},
    {"resolve takes exactly one ADDRESS", "resolve prend exactement une ADRESSE"},
    {"du takes exactly one START", "du prend exactement un DÉPART"},
    {"find takes a PATTERN and at least one START", "find prend un MODÈLE et au moins un DÉPART"},
    {"%1 takes no value", "%1 ne prend pas de valeur"},
    {"%1 needs a value", "%1 demande une valeur"},
    {"--threads takes a number from 0 to 50", "--threads prend un nombre de 0 à 50"},
    {"--depth takes a number of levels", "--depth prend un nombre de niveaux"},
    {"--port takes a number from 1 to 65535", "--port prend un nombre de 1 à 65535"},
    {"--timeout takes a number of seconds from 1 to 3600",
     "--timeout prend un nombre de secondes de 1 à 3600"},
    {"--sort takes name, size or type", "--sort prend name, size ou type"},
    {"Password for %1: ", "Mot de passe pour %1 : "},
    {"invalid pattern '%1': %2", "modèle invalide « %1 » : %2"},
    {"%1: no level of this address could be reached",
     "%1 : aucun niveau de cette adresse n'a pu être atteint"},
    {"%1: the levels above could be reached, not the address itself",
     "%1 : les niveaux supérieurs ont pu être atteints, pas l'adresse elle-même"},
    {"%1: not a folder or container", "%1 : ni un dossier ni un conteneur"},
    {"cannot list %1: %2", "impossible de lister %1 : %2"},
    {"the listing of %1 was cut off: %2", "la liste de %1 a été interrompue : %2"},
    {"cannot read %1: %2", "impossible de lire %1 : %2"},
    {"1 saved path holds a line break, which the saved list cannot show unambiguously",
     "1 chemin enregistré contient un saut de ligne, que la liste enregistrée ne peut pas "
     "montrer sans ambiguïté"},
    {"%1 saved paths hold a line break, which the saved list cannot show unambiguously",
     "%1 chemins enregistrés contiennent un saut de ligne, que la liste enregistrée ne peut pas "
     "montrer sans ambiguïté"},
    {"%1 folders, %2 files: %3", "%1 dossiers, %2 fichiers : %3"},
    {"--nesting-limit takes a number of levels from 1 to 1000000000",
     "--nesting-limit prend un nombre de niveaux de 1 à 1000000000"},
    {"--listing-limit takes a number of entries from 1 to 1000000000",
     "--listing-limit prend un nombre d'entrées de 1 à 1000000000"},
    {"%1 refused the password of %2. Password (an empty line stops): ",
     "%1 a refusé le mot de passe de %2. Mot de passe (une ligne vide arrête) : "},

    // The catalog (catalog/ and cli/IndexCommand).
    {"--catalog and --walk exclude each other", "--catalog et --walk s'excluent"},
    {"index takes add, remove, update, list or watch",
     "index prend add, remove, update, list ou watch"},
    {"index %1 takes at least one PLACE", "index %1 prend au moins un LIEU"},
    {"index list takes no PLACE", "index list ne prend aucun LIEU"},
    {"answered from the catalog as read %1 (%2; not kept live)",
     "réponse tirée du catalogue lu le %1 (%2 ; non tenu à jour)"},
    {"just now", "à l'instant"},
    {"%1 minute ago", "il y a %1 minute"},
    {"%1 minutes ago", "il y a %1 minutes"},
    {"%1 hour ago", "il y a %1 heure"},
    {"%1 hours ago", "il y a %1 heures"},
    {"%1 days ago", "il y a %1 jours"},
    {"%1: not an indexed place (see quarrow-cli index list)",
     "%1 : ce n'est pas un lieu indexé (voir quarrow-cli index list)"},
    {"%1: only folders, drives, shares and servers can be indexed",
     "%1 : seuls les dossiers, lecteurs, partages et serveurs peuvent être indexés"},
    {"%1: the place could not be read", "%1 : le lieu n'a pas pu être lu"},
    {"The catalog %1 was set aside as %2 (%3); a new one is built.",
     "Le catalogue %1 a été mis de côté sous le nom %2 (%3) ; un nouveau est construit."},
    {"it was written by another version", "il a été écrit par une autre version"},
    {"it is damaged (%1)", "il est endommagé (%1)"},
    {"The catalog %1 cannot be opened: %2", "Le catalogue %1 ne peut pas être ouvert : %2"},
    {"The catalog %1 cannot be used: %2, and it could not be set aside: %3",
     "Le catalogue %1 est inutilisable : %2, et il n'a pas pu être mis de côté : %3"},
    // Why a place is not live (catalog/LocalWatcher, catalog/CatalogWatch).
    {"the system allows too few watches (fs.inotify.max_user_watches is %1)",
     "le système permet trop peu de surveillances (fs.inotify.max_user_watches vaut %1)"},
    {"the system allows too few watches", "le système permet trop peu de surveillances"},
    {"the watches are being set up", "les surveillances se mettent en place"},
    {"not watched", "non surveillé"},
    {"the catalog has reached its bound of %1 MiB; folders read since are not kept",
     "le catalogue a atteint sa limite de %1 Mio ; les dossiers lus depuis ne sont pas "
     "conservés"},
    // The catalog's name table (catalog/NameTable and cli/CatalogScan).
    {"the catalog's name table %1 is damaged: the answer may be incomplete",
     "la table des noms du catalogue %1 est endommagée : la réponse peut être incomplète"},
    {"the catalog's names cannot be read: %1", "les noms du catalogue ne peuvent être lus : %1"},
    {"no name table was made", "aucune table des noms n'a été faite"},
    {"the name table is damaged", "la table des noms est endommagée"},
    {"the name table cannot be mapped", "la table des noms ne peut être projetée en mémoire"},
    {"the file is not a name table", "le fichier n'est pas une table des noms"},
    {"the name table was written by another version",
     "la table des noms a été écrite par une autre version"},
    {"the catalog holds too many names for a name table",
     "le catalogue contient trop de noms pour une table des noms"},
    {"reading the catalog: %1", "lecture du catalogue : %1"},
    {"opening the catalog: %1", "ouverture du catalogue : %1"},
    {"writing the name table: %1", "écriture de la table des noms : %1"},
    {"counting the catalog's changes: %1", "décompte des changements du catalogue : %1"},

    // Typed network addresses no server could answer (resources/AddressForms), worded as the
    // windows word them. First behind the address they are about, as the command line says
    // them: the address ends in ": " where it meets the part at fault, which a form beginning
    // with that part cannot tell from the rest, so the address is a mark of its own here.
    {"%1: \\\\%2\\ is Windows' form of a local path, not a network address",
     "%1 : \\\\%2\\ est la forme Windows d'un chemin local, pas une adresse réseau"},
    {"%1: %2 is not an IPv4 address: that is four numbers from 0 to 255",
     "%1 : %2 n'est pas une adresse IPv4 : celle-ci est faite de quatre nombres de 0 à 255"},
    {"%1: %2: IPv6 addresses cannot be reached here; type the server's name or its IPv4 address",
     "%1 : %2 : les adresses IPv6 ne peuvent pas être jointes ici ; tapez le nom du serveur ou "
     "son adresse IPv4"},
    {"%1: %2: the port after ':' must be a number from 1 to 65535",
     "%1 : %2 : le port après « : » doit être un nombre de 1 à 65535"},
    {"%1: %2 is the server's channel for remote calls, not a share with files",
     "%1 : %2 est le canal du serveur pour les appels distants, pas un partage de fichiers"},
    // Alone.
    {"\\\\%1\\ is Windows' form of a local path, not a network address",
     "\\\\%1\\ est la forme Windows d'un chemin local, pas une adresse réseau"},
    {"the server name is %1 characters long; a server name has at most %2",
     "le nom de serveur compte %1 caractères ; un nom de serveur en compte au plus %2"},
    {"\"%1\" is not a server name: it holds a character no server name can",
     "« %1 » n'est pas un nom de serveur : il contient un caractère qu'aucun nom de serveur ne "
     "peut contenir"},
    {"%1 is not an IPv4 address: that is four numbers from 0 to 255",
     "%1 n'est pas une adresse IPv4 : celle-ci est faite de quatre nombres de 0 à 255"},
    {"%1: IPv6 addresses cannot be reached here; type the server's name or its IPv4 address",
     "%1 : les adresses IPv6 ne peuvent pas être jointes ici ; tapez le nom du serveur ou son "
     "adresse IPv4"},
    {"%1: the port after ':' must be a number from 1 to 65535",
     "%1 : le port après « : » doit être un nombre de 1 à 65535"},
    {"a network address cannot hold a \"%1\" level; type the path without it",
     "une adresse réseau ne peut pas contenir de niveau « %1 » ; tapez le chemin sans lui"},
    {"%1 is the server's channel for remote calls, not a share with files",
     "%1 est le canal du serveur pour les appels distants, pas un partage de fichiers"},

    // Files the command line reads or writes (platform/RegularFile, search/ResultSaving), with
    // the system's own words for the usual errors, as the C library has them in French.
    {"not a regular file", "ce n'est pas un fichier ordinaire"},
    {"larger than %1 bytes", "plus grand que %1 octets"},
    {"No such file or directory", "Aucun fichier ou dossier de ce type"},
    {"Is a directory", "Est un dossier"},
    {"Not a directory", "N'est pas un dossier"},
    {"Operation not permitted", "Opération non permise"},
    {"Read-only file system", "Système de fichiers accessible en lecture seulement"},
    {"No space left on device", "Aucun espace disponible sur le périphérique"},
    {"Disk quota exceeded", "Quota de disque dépassé"},
    {"File name too long", "Nom de fichier trop long"},
    {"Too many levels of symbolic links", "Trop de niveaux de liens symboliques"},
    {"Input/output error", "Erreur d'entrée/sortie"},

    // Finding the servers that announce themselves (platform/WsDiscovery, DnsSdBrowser,
    // ServerDirectory): said once in the status bar or on standard error.
    {"WS-Discovery: cannot list the network interfaces: %1",
     "WS-Discovery : impossible de lister les interfaces réseau : %1"},
    {"WS-Discovery: no interface or target to send the probe to",
     "WS-Discovery : aucune interface ni cible à qui envoyer la sonde"},
    {"WS-Discovery: the probe could not be sent on any interface",
     "WS-Discovery : la sonde n'a pu être envoyée sur aucune interface"},
    {"WS-Discovery: ignored %1 answers that were malformed, unasked for or pointed elsewhere",
     "WS-Discovery : %1 réponses mal formées, non demandées ou pointant ailleurs ont été "
     "ignorées"},
    {"WS-Discovery: cannot send a probe to \"%1\": not a numeric address and port",
     "WS-Discovery : impossible d'envoyer une sonde à « %1 » : ce n'est pas une adresse "
     "numérique avec un port"},
    {"Servers that announce themselves are not asked: no thread: %1",
     "Les serveurs qui s'annoncent ne sont pas interrogés : aucun thread : %1"},
    {"DNS-SD is not available: no avahi-daemon is running",
     "DNS-SD n'est pas disponible : aucun avahi-daemon n'est lancé"},
    {"DNS-SD is not available: the avahi client library (libavahi-client.so.3) cannot be loaded",
     "DNS-SD n'est pas disponible : la bibliothèque cliente d'avahi (libavahi-client.so.3) ne "
     "peut pas être chargée"},
    {"DNS-SD is not available: %1", "DNS-SD n'est pas disponible : %1"},
    {"The drives cannot be listed: libmount (libmount.so.1) cannot be loaded",
     "Les lecteurs ne peuvent pas être listés : libmount (libmount.so.1) ne peut pas être "
     "chargée"},
    {"Drive labels cannot be read: libblkid (libblkid.so.1) cannot be loaded",
     "Les noms de volume des lecteurs ne peuvent pas être lus : libblkid (libblkid.so.1) ne peut "
     "pas être chargée"},
    {"DNS-SD browse failed: out of memory", "La recherche DNS-SD a échoué : mémoire épuisée"},
    {"DNS-SD browse failed: no thread to run it: %1",
     "La recherche DNS-SD a échoué : aucun thread pour la mener : %1"},
    {"DNS-SD browse failed: %1", "La recherche DNS-SD a échoué : %1"},
    {"DNS-SD browse skipped: earlier browses still wait for the avahi-daemon",
     "Recherche DNS-SD omise : des recherches précédentes attendent encore l'avahi-daemon"},
    // Network listings the enumerators pass over (resources/QuarrowDoc).
    {"The network listing was cut off", "La liste du réseau a été interrompue"},
    {"A network listing could not be closed", "Une liste du réseau n'a pas pu être fermée"},
    // The network helper's troubles (platform/SmbHelper).
    {"the network helper (pid %1) did not answer in time and was ended",
     "l'assistant réseau (pid %1) n'a pas répondu à temps et a été arrêté"},
    {"the network helper (pid %1) was found stopped and was ended",
     "l'assistant réseau (pid %1) a été trouvé suspendu et a été arrêté"},
    {"the network helper (pid %1) sent a malformed answer and was stopped",
     "l'assistant réseau (pid %1) a envoyé une réponse mal formée et a été arrêté"},

    // The general forms: what failed, then why.
    {"%1: %2", "%1 : %2"},
};

} // namespace

// Points at the constant array and its count without copying it, so every call returns the same
// table.
MessageTable FrenchMessages() {
    return {Entries, std::size(Entries)};
}

} // namespace quarrow
