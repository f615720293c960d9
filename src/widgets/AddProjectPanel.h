#pragma once

class Store;

// The folder chooser that adds a project: its accept button reads "Add Project", and a chosen
// folder goes to the store. It is opened, never run in an event loop of its own.
void showAddProjectPanel(Store& store);
