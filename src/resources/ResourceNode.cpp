/*
 * Builds nodes and compares them: NewNode fills a node's kind, flags, texts and parent,
 * ExtensionOf derives a file's type text, and SameNode and the Compare functions match or order
 * nodes, matching exactly or ignoring case depending on whether either path is local.
 */
#include "resources/ResourceNode.h"

#include "resources/TextCompare.h"

namespace quarrow {

std::unique_ptr<ResourceNode> NewNode(NodeKind kind, uint32_t flags, std::string name,
                                      std::string path, std::string comment,
                                      const ResourceNode* parent) {
    auto node = std::make_unique<ResourceNode>();
    node->kind = kind;
    node->flags = flags;
    node->name = std::move(name);
    node->path = std::move(path);
    node->comment = std::move(comment);
    node->parent = parent;
    return node;
}

std::string ExtensionOf(std::string_view name) {
    // The last dot decides, so "archive.tar.gz" gives "GZ", "README" gives nothing and "name."
    // gives an empty text.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return extension;
}

bool NamedWithCase(const ResourceNode& node) {
    // "/home/a/" compares with case; "//srv/share/" and a path with no leading slash, such as
    // "Desktop", ignore case.
    return node.path.starts_with('/') && !node.path.starts_with("//");
}

bool SameNode(const ResourceNode& a, const ResourceNode& b) {
    if (a.kind != b.kind)
        return false;
    // One local node is enough to make the comparison exact.
    if (NamedWithCase(a) || NamedWithCase(b))
        return a.name == b.name && a.path == b.path;
    return EqualsNoCase(a.name, b.name) && EqualsNoCase(a.path, b.path);
}

int CompareByName(const ResourceNode& a, const ResourceNode& b) {
    return CompareNoCase(a.name, b.name);
}

int CompareBySize(const ResourceNode& a, const ResourceNode& b) {
    const auto sa = static_cast<int64_t>(a.size);
    const auto sb = static_cast<int64_t>(b.size);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    // Equal sizes fall back to the case-ignoring name order.
    return CompareByName(a, b);
}

int CompareByModified(const ResourceNode& a, const ResourceNode& b) {
    if (a.modified.date != b.modified.date)
        return a.modified.date < b.modified.date ? -1 : 1;
    // Unlike the other orderings, a tie on the date is broken by name with case, so "a" and "A"
    // keep a fixed order.
    return CompareWithCase(a.name, b.name);
}

} // namespace quarrow
