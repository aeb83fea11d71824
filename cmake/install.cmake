# Install rules: the plumadrift command, its data, a desktop entry and the icon.
